#include "platform/version.h"

#include <gtest/gtest.h>

namespace tovantra::platform {
namespace {

// On Windows these come from the executable's version resource, so this also shows that each
// program carries a readable one.
TEST(ProgramVersion, TheTextsTheProgramShows) {
  const VersionInfo v = programVersion();
  EXPECT_EQ(v.ProductName, "toVANTRA");
  EXPECT_EQ(v.FileDescription, "Quantiv export to VANTRA ERP");
  EXPECT_EQ(v.Comments, "Quantiv export to VANTRA ERP");
  EXPECT_EQ(v.FileVersion, "1.0.0.0");
  EXPECT_EQ(v.ProductVersion, "1.0");
  EXPECT_FALSE(v.CompanyName.isEmpty());
  EXPECT_TRUE(v.LegalCopyright.startsWith("Copyright")) << v.LegalCopyright.toStdString();
}

}  // namespace
}  // namespace tovantra::platform
