// A project space made in the test: folders, catalogue and user table written with the engine,
// registry texts, a reporter that records the boxes, and the debug log in the test's folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/debug_log.h"
#include "engine/paradox/table_writer.h"
#include "platform/registry.h"
#include "support/recording_reporter.h"

namespace tovantra::environment::testing {

using tovantra::testing::RecordingReporter;

struct CatalogueRow {
  QString longName;
  QString shortName;
  int reservedLibrary = 0;
  QString password = {};
};

inline engine::FieldDef alpha(const char* name, int size) {
  return {name, engine::FieldType::Alpha, size};
}

class SpaceTest : public ::testing::Test {
 public:
  static platform::Registry registry(const QString& body) {
    return platform::Registry::fromText("Windows Registry Editor Version 5.00\r\n\r\n" + body,
                                        "test.reg");
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    core::TheDebugLog().Open(dir_.filePath("DEBUG.LOG"));
  }
  void TearDown() override { core::TheDebugLog().Flush(); }

  QString path(const QString& relative) const { return dir_.filePath(relative); }
  void mkdir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }

  // A project space at `relative` with a catalogue of `rows`; a folder under Projects for every
  // row whose short name does not start with '-'.
  QString makeSpace(const QString& relative, const std::vector<CatalogueRow>& rows) const {
    const QString root = path(relative);
    QDir().mkpath(root + "/System");
    QDir().mkpath(root + "/Projects");
    engine::TableSchema schema;
    schema.fields = {alpha("LongName", 40),
                     alpha("ShortName", 40),
                     {"Modified", engine::FieldType::Timestamp, 8},
                     alpha("Password", 10),
                     {"ReservedLibrary", engine::FieldType::Short, 2}};
    schema.keyFields = 1;
    std::vector<engine::Record> records;
    for (const CatalogueRow& row : rows) {
      records.push_back({engine::Value::text(row.longName), engine::Value::text(row.shortName),
                         engine::Value::timestamp(QDateTime(QDate(2024, 5, 1), QTime(9, 30))),
                         engine::Value::text(row.password),
                         engine::Value::integer(row.reservedLibrary)});
      if (!row.shortName.startsWith('-')) QDir().mkpath(root + "/Projects/" + row.shortName);
    }
    engine::writeTable(root + "/System/Projname.DB", schema, records);
    return root;
  }

  void writeUsers(const QString& space, const std::vector<engine::FieldDef>& fields,
                  const std::vector<QStringList>& rows) const {
    engine::TableSchema schema;
    schema.fields = fields;
    schema.keyFields = 1;
    std::vector<engine::Record> records;
    for (const QStringList& row : rows) {
      engine::Record record;
      for (const QString& text : row) record.push_back(engine::Value::text(text));
      records.push_back(record);
    }
    engine::writeTable(space + "/System/Users.DB", schema, records);
  }

  QStringList logLines() const {
    core::TheDebugLog().Flush();
    QFile file(path("DEBUG.LOG"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n"))
      if (const int cut = line.indexOf("]  "); cut >= 0) lines << line.mid(cut + 3);
    return lines;
  }

  QTemporaryDir dir_;
  RecordingReporter reporter_;
};

// A key of the estimating application in .reg syntax.
inline QString qkey(const QString& subKey) {
  return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\" + subKey + "]\r\n";
}

}  // namespace tovantra::environment::testing
