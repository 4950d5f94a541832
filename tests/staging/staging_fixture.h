// A tiny project folder and a staging folder, built row by row in each test, and a data module
// that stages from one into the other while recording what the user would have seen.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "core/app_rec.h"
#include "engine/session.h"
#include "environment/quantiv_rec.h"
#include "staging/data_module.h"
#include "support/recording_reporter.h"

namespace tovantra::staging::testing {

using Cell = std::pair<const char*, engine::Value>;

engine::Value T(const char* text);
engine::Value I(qint64 number);
engine::Value N(double number);

// The recording reporter, plus the status texts the data module shows.
struct RecordingUi : tovantra::testing::RecordingReporter {
  QStringList statuses;
};

// The project's tables with the structures the estimating application gives them; a test adds
// rows by field name and may swap a table's structure or leave a table out.
class TinyProject {
 public:
  explicit TinyProject(samplespace::CostTypeField costType = samplespace::CostTypeField::Present);

  void row(const QString& table, std::initializer_list<Cell> cells);
  void setFields(const QString& table, std::vector<engine::FieldDef> fields, int keyFields);
  // The structure of a table, to change a width or the key.
  engine::TableSchema& schema(const QString& table) { return find(table).def.schema; }
  void drop(const QString& table);
  void clearRows(const QString& table) { find(table).rows.clear(); }
  // Writes every table into `folder`, Location.db with its index "Link_location".
  void write(const QString& folder) const;

  // A complete small project: one phase, revision, library, category, unit, product, two item
  // lines, a material and a labour line, an option, a location tree and a client.
  static TinyProject Complete(
      samplespace::CostTypeField costType = samplespace::CostTypeField::Present);

 private:
  struct Table {
    samplespace::TableDef def;
    std::vector<engine::Record> rows;
  };
  Table& find(const QString& name);
  std::vector<Table> tables_;
};

class StagingTest : public ::testing::Test {
 protected:
  StagingTest();

  QString projectFolder() const { return dir_.filePath("Projects/TINY"); }
  QString stagingFolder() const { return dir_.filePath("myTemp"); }
  // Writes the project and binds both connections, as BuildStaging does before its builders.
  void bind(const TinyProject& project);
  // Writes the project and runs the whole build.
  void build(const TinyProject& project);
  // Every row of a staging table as "FIELD=value|..." lines (all fields, or the ones named, in
  // that order), in the table's key order.
  QStringList rows(const QString& table, const QStringList& fields = {});
  bool stagingFileExists(const QString& base) const;

  QTemporaryDir dir_;
  engine::Session session;
  core::TAppRec app;
  environment::TQuantivRec quantiv;
  TProjRec proj;
  bool aborted = false;
  RecordingUi ui;
  TDataModule1 dm;
};

}  // namespace tovantra::staging::testing
