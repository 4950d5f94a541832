// The system.reg of a new Wine 8 prefix into which the estimating application's keys were
// imported as its 32-bit installer writes them (tests/data/wine/README.md says how it was made).
#include <gtest/gtest.h>

#include <utility>

#include "platform/registry.h"

namespace tovantra::platform {
namespace {

const TRegRoots kLM = TRegRoots::LOCAL_MACHINE;
const QString kQuantiv = "SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\";

Registry prefixRegistry() {
  return Registry::fromFile(QStringLiteral(TOVANTRA_WINE_DATA) + "/system.reg");
}

QString readString(const Registry& reg, const QString& key, const QString& name) {
  RegAccessor accessor(reg);
  accessor.setRootKey(kLM);
  if (!accessor.openKey(key, false)) return "<no key>";
  return accessor.valueExists(name) ? accessor.readString(name) : "<no value>";
}

TEST(WinePrefixRegistry, EveryLineOfTheFileWineWroteReads) {
  const Registry reg = prefixRegistry();
  EXPECT_EQ(reg.skippedLines(), QStringList());
  // Device properties under Wine's own value types read as binary, with their bytes.
  const QString display =
      "System\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\0000&0000\\Properties\\"
      "{233a9ef3-afc4-4abd-b564-c32f21f1535b}\\";
  const std::pair<QString, QByteArray> properties[] = {
      {"0002", QByteArray("\x03\0\0\0", 4)},
      {"0003", QByteArray::fromHex("00000000000000000004000000030000")},
  };
  for (const auto& [key, bytes] : properties) {
    const std::optional<RegValue> v = reg.value(kLM, display + key, "");
    ASSERT_TRUE(v) << key.toStdString();
    EXPECT_EQ(v->kind, RegValue::Kind::Binary);
    EXPECT_EQ(v->bytes, bytes);
  }
}

// Wine keeps them in the 32-bit view, under Software\Wow6432Node, where a 64-bit program does
// not look; they read as the file imported into the prefix reads.
TEST(WinePrefixRegistry, TheImportedKeysReadAsTheFileImported) {
  const Registry prefix = prefixRegistry();
  const Registry imported =
      Registry::fromFile(QStringLiteral(TOVANTRA_WINE_DATA) + "/quantiv-import.reg");
  EXPECT_FALSE(prefix.keyExists(kLM, kQuantiv + "SYSTEM", RegView::Bit64));
  EXPECT_TRUE(prefix.keyExists(kLM, kQuantiv + "SYSTEM", RegView::Bit32));
  const std::pair<QString, QString> values[] = {
      {"SYSTEM", "DATAPATH"},
      {"SYSTEM", "LASTUSER"},
      {"Labels", "Location2"},
      {"Labels", "Material2"},
      {"USERS\\mlabelle\\MRULIST", "MRU5"},
      {"USERS\\mlabelle\\MRULIST", "PATH1"},
      {"USERS\\tnguyen\\MRULIST", "MRU1"},
  };
  for (const auto& [key, name] : values)
    EXPECT_EQ(readString(prefix, kQuantiv + key, name), readString(imported, kQuantiv + key, name))
        << name.toStdString();
  EXPECT_EQ(readString(prefix, kQuantiv + "SYSTEM", "DATAPATH"), "C:\\Quantiv\\Data\\");
  EXPECT_EQ(readString(prefix, kQuantiv + "Labels", "Location2"),
            QString::fromUtf8("B\u00e2timent"));
  EXPECT_EQ(prefix.value(kLM, kQuantiv + "SYSTEM", "REGISTERED", RegView::Bit32)->dword, 1u);
}

}  // namespace
}  // namespace tovantra::platform
