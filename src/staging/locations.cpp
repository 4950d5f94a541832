// The location tree of "Location.db" into xLocation, every row with its full path.
#include "staging/data_module.h"
#include "staging/engine_message.h"
#include "staging/location_path.h"
#include "staging/shorten_middle.h"

namespace tovantra::staging {

namespace {

using engine::FieldDef;
using engine::FieldType;

constexpr int kWidePathWidth = 250;

int AlphaWidthOf(const engine::Dataset& source, const QString& name, int fallback) {
  const int i = source.fieldIndex(name);
  return i < 0 ? fallback : source.fields()[std::size_t(i)].size;
}

std::vector<FieldDef> LocationFields(const engine::Dataset& source) {
  return {{"PARENT", FieldType::Long, 4},
          {"LOCATION", FieldType::Alpha, AlphaWidthOf(source, "NAME", 10)},
          {"LINK_LOC", FieldType::Long, 4},
          {"LINK_LEVEL", FieldType::Short, 2},
          {"DRAWING", FieldType::Alpha, AlphaWidthOf(source, "DRAWING", 40)},
          {"SECTION", FieldType::Alpha, AlphaWidthOf(source, "SECTION", 40)},
          {"SCOPE", FieldType::Memo, 1 + 10},  // one byte kept in the record
          {"WIDEPATH", FieldType::Alpha, kWidePathWidth}};
}

QString FittedPath(const QString& path) {
  return path.size() > kWidePathWidth ? ShortenMiddle(path, kWidePathWidth - 2) : path;
}

}  // namespace

void TDataModule1::BuildLocations() {
  engine::Table source(session_);
  source.setDatabaseName(kProjectAlias);
  source.setTableName(QStringLiteral("Location.db"));
  source.open();

  engine::Table staged(session_);
  staged.setDatabaseName(kTempAlias);
  staged.setTableName(QStringLiteral("XLOCATION"));
  staged.setFieldDefs(LocationFields(source));
  staged.setKeyFieldCount(2);  // PRIMARYINDEX: PARENT; LOCATION
  staged.createTable();
  staged.addIndex(
      QStringLiteral("LINK_LOCATION"), QStringLiteral("LINK_LOC"),
      {.primary = false, .unique = false, .caseInsensitive = false, .descending = true});
  staged.open();

  BatchMove.setSource(&source);
  BatchMove.setDestination(&staged);
  BatchMove.mappings() = {"PARENT",  "LOCATION=NAME", "LINK_LOC", "LINK_LEVEL",
                          "DRAWING", "SECTION",       "SCOPE"};
  BatchMove.execute();

  try {
    staged.close();
    staged.setIndexName(QStringLiteral("LINK_LOCATION"));
    staged.open();
  } catch (const std::exception& error) {
    ui_.Out.Message("Error opening tblxLocation\r\n" + EngineMessage(error));
  }

  const int rows = staged.recordCount();
  ProgressRange(rows);
  staged.first();
  for (int count = 0; count < rows; ++count) {
    if (!rec_.StagingAborted) {
      // Only a path that cannot be stored aborts silently; a walk that cannot be made at all (no
      // index "Link_location") ends the build with the engine's reason.
      QString path;
      try {
        path = FittedPath(LocationPath(source, staged.asInteger("LINK_LOC")));
      } catch (const LocationCycle& cycle) {
        ui_.Out.Message(QStringLiteral("Error in Location.db: the parent links of location %1 "
                                       "lead back to it, so its path has no top")
                            .arg(cycle.Link));
        rec_.StagingAborted = true;
      }
      if (!rec_.StagingAborted) {
        try {
          staged.edit();
          staged.setValue("WIDEPATH", engine::Value::text(path));
          staged.post();
        } catch (const std::exception&) {
          staged.cancel();
          rec_.StagingAborted = true;
        }
      }
    }
    staged.next();
    ui_.Out.SetProgress(count);
    ShowStatus(QStringLiteral("Building location %1\\%2").arg(count).arg(rows));
  }
  staged.close();
  source.close();
}

}  // namespace tovantra::staging
