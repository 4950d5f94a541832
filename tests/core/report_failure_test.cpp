#include "core/report_failure.h"

#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

using namespace testing;

// Notes what the debug log holds at the moment the box would appear.
class LogReadingReporter : public RecordingReporter {
 public:
  QString logPath;
  QStringList logWhenShown;
  void Message(const QString& text) override {
    RecordingReporter::Message(text);
    logWhenShown = writtenLines(logPath);
  }
};

TEST(ReportFailure, TheLineIsLoggedBeforeTheBoxWaitsForTheUser) {
  QTemporaryDir dir;
  TheDebugLog().Open(dir.filePath("DEBUG.LOG"));
  LogReadingReporter reporter;
  reporter.logPath = dir.filePath("DEBUG.LOG");

  ReportFailure(reporter, "Error 01 opening X\r\nno table");
  ReportFailure(reporter, "NetFileDir - failed\r\nbusy", "Session.NetFileDir - failed\r\nbusy");
  EXPECT_EQ(reporter.messages,
            QStringList({"Error 01 opening X\r\nno table", "NetFileDir - failed\r\nbusy"}));
  // A "\r\n" inside a text splits it over two lines of the file.
  ASSERT_EQ(reporter.logWhenShown.size(), 4);
  EXPECT_TRUE(reporter.logWhenShown[0].endsWith("]  Error 01 opening X"));
  EXPECT_EQ(reporter.logWhenShown[1], "no table");
  EXPECT_TRUE(reporter.logWhenShown[2].endsWith("]  Session.NetFileDir - failed"));
  TheDebugLog().Open(QString());
}

// What a box and a terminal make of a reporter's line breaks.
TEST(PlainLineBreaks, EveryCarriageReturnBreaksTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"File: a.pdf\r\nNot found", "File: a.pdf\nNot found"},
      {"Unable to Delete:\r/tmp/x.DB", "Unable to Delete:\n/tmp/x.DB"},
      {"Table open error @ P\r\n\r\n Check", "Table open error @ P\n\n Check"},
      {"one\ntwo", "one\ntwo"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(PlainLineBreaks(text), shown) << text;
}

}  // namespace
}  // namespace tovantra::core
