// The work-order write-back on an item-line table written by the test. Every record is read
// before and after by pxlib, a Paradox reader of its own, so that the comparison does not
// trust the engine that wrote.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/status.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/store_file.h"
#include "engine/table.h"
#include "export/write_back.h"
#include "foreign_lock.h"
#include "oracle_records.h"

namespace tovantra::exporting {
namespace {

using engine::FieldType;
using engine::Value;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const char* const kFields[] = {
    "LINK_QUANTIVPRD", "LINK_PHS", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8",
    "REFERENCE",       "QTY"};

class AnsweringReporter : public core::Reporter {
 public:
  bool answer = true;
  QStringList questions, messages;
  int progressMaximum = -1, progress = -1;
  void ShowPanelText(int, const QString&) override {}
  void SetProgressRange(int, int maximum) override { progressMaximum = maximum; }
  void SetProgress(int position) override { progress = position; }
  void ProcessEvents() override {}
  void Message(const QString& text) override { messages << text; }
  void Warning(const QString& text) override { messages << text; }
  bool AskYesNo(const QString& text) override {
    questions << text;
    return answer;
  }
  bool AskRetry(const QString&) override { return false; }
};

class WriteBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    project_ = dir_.path();
    engine::Table table(session_);
    table.setDatabaseName(project_);
    table.setTableName(QStringLiteral("QNTV_PRD"));
    std::vector<engine::FieldDef> defs;
    for (const char* name : kFields) {
      const QString n = QLatin1String(name);
      const FieldType type = n == QLatin1String("REFERENCE")  ? FieldType::Alpha
                             : n == QLatin1String("QTY")      ? FieldType::Number
                             : n.startsWith(QLatin1Char('M')) ? FieldType::Short
                                                              : FieldType::Long;
      defs.push_back({n, type, type == FieldType::Alpha ? 40 : engine::fixedFieldSize(type)});
    }
    table.setFieldDefs(defs);
    table.setKeyFieldCount(1);
    table.createTable();
    table.open();
    const qint32 phases[] = {10, 20, 10, 10, 20};
    for (int i = 0; i < 5; ++i) {
      table.append();
      table.setValue(0, Value::integer(i + 1));
      table.setValue(1, Value::integer(phases[i]));
      for (int m = 0; m < 8; ++m) table.setValue(2 + m, Value::integer(0));
      table.setValue(10, Value::text(QStringLiteral("ref %1").arg(i + 1)));
      table.setValue(11, Value::number(i * 1.5));
      table.post();
    }
    table.close();
    path_ = QDir(project_).filePath(QStringLiteral("QNTV_PRD.DB"));
  }

  // `beforeNote` runs when the note of the n-th line (from 0) is made, just before it is written.
  WriteBackResult logging(const WriteBackSettings& settings, qint32 linkPhs = 10,
                          const std::function<void(int)>& beforeNote = {}) {
    core::StatusChannel status(reporter_, log_);
    int minute = 0;
    WriteBackContext context{session_, project_, project_, reporter_, status};
    context.now = [&] {
      if (beforeNote) beforeNote(minute);
      return QDateTime(QDate(2024, 3, 9), QTime(13, minute++));
    };
    context.locale = kEnglish;
    return DoLogging(context, settings, linkPhs);
  }

  QTemporaryDir dir_;
  QString project_, path_;
  engine::Session session_;
  core::DebugLog log_;
  AnsweringReporter reporter_;
};

TEST_F(WriteBackTest, OnlyTheWrittenFieldsOfThePhasesLinesChange) {
  struct Case {
    const char* name;
    WriteBackSettings settings;
    bool answer;
    WriteBackResult result;
    bool asked, milestone, note;
  } cases[] = {
      {"milestone only", {true, false, 2}, true, WriteBackResult::Written, true, true, false},
      {"note only", {false, true, 2}, true, WriteBackResult::Written, true, false, true},
      {"both", {true, true, 7}, true, WriteBackResult::Written, true, true, true},
      {"neither", {false, false, 2}, true, WriteBackResult::NothingToDo, false, false, false},
      {"answered No", {true, true, 2}, false, WriteBackResult::Declined, true, false, false},
  };
  const std::vector<PxRecord> before = readWithPxlib(path_);
  ASSERT_EQ(before.size(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh table per case
    reporter_ = AnsweringReporter();
    reporter_.answer = c.answer;
    EXPECT_EQ(logging(c.settings), c.result);
    EXPECT_EQ(reporter_.questions.size(), c.asked ? 1 : 0);
    EXPECT_TRUE(reporter_.messages.isEmpty());
    const std::vector<PxRecord> after = readWithPxlib(path_);
    ASSERT_EQ(after.size(), before.size());
    const std::string mField = "M" + std::to_string(c.settings.MileIndex + 1);
    int phaseLine = 0;
    for (std::size_t r = 0; r < before.size(); ++r) {
      PxRecord expected = before[r];
      if (expected["LINK_PHS"] == "10") {
        if (c.milestone) expected[mField] = "1";
        // The moment is taken anew for every line: one minute later each time here.
        if (c.note)
          expected["REFERENCE"] = "VT WorkOrder: March 9, 2024 - 13:0" + std::to_string(phaseLine);
        ++phaseLine;
      }
      EXPECT_EQ(after[r], expected) << "record " << r;
    }
  }
}

TEST_F(WriteBackTest, AMissingMilestoneFieldEndsWithItsErrorAndWritesNothing) {
  const std::vector<PxRecord> before = readWithPxlib(path_);
  EXPECT_EQ(logging({true, true, -1}), WriteBackResult::Failed);
  ASSERT_EQ(reporter_.messages.size(), 1);
  EXPECT_TRUE(reporter_.messages[0].startsWith(QStringLiteral("Error opening table \r\n")));
  EXPECT_TRUE(reporter_.messages[0].contains(QStringLiteral("M0")))
      << reporter_.messages[0].toStdString();
  EXPECT_EQ(readWithPxlib(path_), before);
  EXPECT_EQ(reporter_.progress, 0);
}

TEST_F(WriteBackTest, ATableThatCannotBeOpenedIsReportedAfterTheQuestion) {
  project_ = dir_.filePath(QStringLiteral("elsewhere"));
  QDir().mkpath(project_);
  const std::vector<PxRecord> before = readWithPxlib(path_);
  EXPECT_EQ(logging({true, false, 0}), WriteBackResult::Failed);
  EXPECT_EQ(reporter_.questions.size(), 1);
  ASSERT_EQ(reporter_.messages.size(), 1);
  EXPECT_TRUE(reporter_.messages[0].startsWith(QStringLiteral("Error opening table \r\n")));
  EXPECT_GT(reporter_.messages[0].size(), QStringLiteral("Error opening table \r\n").size());
  EXPECT_EQ(readWithPxlib(path_), before);
}

TEST_F(WriteBackTest, APhaseWithoutLinesIsAskedButWritesNothing) {
  const std::vector<PxRecord> before = readWithPxlib(path_);
  EXPECT_EQ(logging({true, true, 0}, 99), WriteBackResult::Written);
  EXPECT_EQ(reporter_.questions, QStringList{QString::fromLatin1(kWriteBackQuestion)});
  EXPECT_EQ(reporter_.progressMaximum, 0);
  EXPECT_EQ(readWithPxlib(path_), before);
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(WriteBackTest, ARunningEstimatingApplicationIsRefusedAndNothingIsWritten) {
  for (const char* held : {"PARADOX.LCK", "PDOXUSRS.LCK", "QNTV_PRD.DB"}) {
    SCOPED_TRACE(held);
    SetUp();
    reporter_ = AnsweringReporter();
    const QString lockFile = QDir(project_).filePath(QLatin1String(held));
    if (!QFile::exists(lockFile)) {
      QFile file(lockFile);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(64, '\0'));
    }
    const QByteArray before = fileBytes(path_);
    {
      tovantra::testing::ForeignLock lock(lockFile);
      ASSERT_TRUE(lock.held());
      EXPECT_EQ(logging({true, true, 0}), WriteBackResult::Failed);
    }
    EXPECT_EQ(fileBytes(path_), before);
    ASSERT_EQ(reporter_.messages.size(), 1);
    const QString& message = reporter_.messages[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error opening table \r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("open in the estimating application")))
        << message.toStdString();
    QFile::remove(lockFile);
  }
}

TEST_F(WriteBackTest, ALineChangedByAnotherWriterIsRefusedAndKeepsTheirChange) {
  const std::vector<PxRecord> before = readWithPxlib(path_);
  // While the first line's note is made, another writer changes the third line of the phase
  // (record 4 of the table).
  const auto otherWriter = [&](int note) {
    if (note == 0)
      engine::ParadoxTable(path_).updateRecord(3, {{10, Value::text(QStringLiteral("theirs"))}});
  };
  EXPECT_EQ(logging({true, true, 0}, 10, otherWriter), WriteBackResult::Failed);
  ASSERT_EQ(reporter_.messages.size(), 1);
  const QString& message = reporter_.messages[0];
  EXPECT_TRUE(message.startsWith(QStringLiteral("Error opening table \r\n")));
  EXPECT_TRUE(message.contains(QStringLiteral("Item line 3\\3")) &&
              message.contains(QStringLiteral("changed by another user")))
      << message.toStdString();
  // The two lines before it are written; it keeps the other writer's change and nothing of ours.
  std::vector<PxRecord> expected = before;
  expected[0]["M1"] = expected[2]["M1"] = "1";
  expected[0]["REFERENCE"] = "VT WorkOrder: March 9, 2024 - 13:00";
  expected[2]["REFERENCE"] = "VT WorkOrder: March 9, 2024 - 13:01";
  expected[3]["REFERENCE"] = "theirs";
  EXPECT_EQ(readWithPxlib(path_), expected);
}

// Six writes (a milestone and a note for each of three lines) reach the disk with one sync of
// the table at the end of the run; a sync that fails there is a failed write-back, not a
// written one.
TEST_F(WriteBackTest, TheRunIsSavedWithOneSyncAndASaveThatFailsIsReported) {
  const QString table = QFileInfo(path_).fileName();
  struct Case {
    const char* name;
    engine::StoreFault syncFault;
    WriteBackResult result;
  } cases[] = {
      {"saved", engine::StoreFault::None, WriteBackResult::Written},
      {"the save fails", engine::StoreFault::Error, WriteBackResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    reporter_ = AnsweringReporter();
    int writes = 0, syncs = 0;
    engine::setStoreFaultHook([&](engine::StoreOp op, const QString& path) {
      if (QFileInfo(path).fileName() != table) return engine::StoreFault::None;
      writes += op == engine::StoreOp::Write;
      syncs += op == engine::StoreOp::Sync;
      return op == engine::StoreOp::Sync ? c.syncFault : engine::StoreFault::None;
    });
    const WriteBackResult result = logging({true, true, 0});
    engine::setStoreFaultHook({});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(writes, 6);
    EXPECT_EQ(syncs, 1);
    if (c.result == WriteBackResult::Failed) {
      ASSERT_EQ(reporter_.messages.size(), 1);
      EXPECT_TRUE(reporter_.messages[0].startsWith(QStringLiteral("Error opening table \r\n")));
      EXPECT_TRUE(reporter_.messages[0].contains(QStringLiteral("Cannot save")))
          << reporter_.messages[0].toStdString();
    } else {
      EXPECT_TRUE(reporter_.messages.isEmpty());
    }
  }
}

TEST(WriteBackNames, MilestoneFieldAndNote) {
  EXPECT_EQ(MilestoneFieldName(0), QStringLiteral("M1"));
  EXPECT_EQ(MilestoneFieldName(7), QStringLiteral("M8"));
  EXPECT_EQ(MilestoneFieldName(-1), QStringLiteral("M0"));
  EXPECT_EQ(MilestoneFieldName(9), QStringLiteral("M1"));  // "M10" cut to two characters
  EXPECT_EQ(WorkOrderNote(QDateTime(QDate(2005, 3, 7), QTime(9, 4)), kEnglish),
            QStringLiteral("VT WorkOrder: March 7, 2005 - 09:04"));
}

}  // namespace
}  // namespace tovantra::exporting
