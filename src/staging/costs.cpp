// The project's material and labour cost lines into xQvCosts: the cost-line table's own
// structure widened by the catalogue columns, the joined lines, their level split.
#include "staging/copy_structure.h"
#include "staging/cost_queries.h"
#include "staging/data_module.h"
#include "staging/engine_message.h"

#include <QScopeGuard>

namespace tovantra::staging {

namespace {

using Px = TdBasePxFieldType;

struct AddedField {
  const char* name;
  Px type;
  int length;
};

// The catalogue columns that the views and the export need beside the cost line's own.
constexpr AddedField kAddedFields[] = {
    {"COST2", Px::pxMoney, 0},       {"UNITCOST", Px::pxMoney, 0},   {"LIBRARY", Px::pxAlpha, 20},
    {"CATEGORY", Px::pxAlpha, 20},   {"LIBEXPORT", Px::pxAlpha, 20}, {"CATEXPORT", Px::pxAlpha, 20},
    {"DESCT", Px::pxAlpha, 60},      {"EXPORT", Px::pxAlpha, 40},    {"UOM", Px::pxAlpha, 20},
    {"WASTE", Px::pxLongInteger, 0}, {"MATIMAGE1", Px::pxAlpha, 40}, {"MATIMAGE2", Px::pxAlpha, 40},
    {"MATDATE", Px::pxDate, 0},      {"MATTIME", Px::pxTime, 0},     {"SUPPLIER", Px::pxAlpha, 40},
    {"PHONE", Px::pxAlpha, 15},      {"WEB", Px::pxAlpha, 80},       {"COC", Px::pxAlpha, 20},
};
constexpr int kCodeField = 7;  // the copied field that GRPTYPE2 replaces

const QStringList kMaterialOnly = {"WASTE",    "MATIMAGE1", "MATIMAGE2", "MATDATE", "MATTIME",
                                   "SUPPLIER", "PHONE",     "WEB",       "COC"};

QStringList MaterialMappings(bool hasCostType) {
  QStringList m = {"LINK_QUANTIVPRD", "GRPTYPE", "LINK_COST", "ISEXTRA", "QTY", "COST"};
  if (hasCostType) m << "GRPTYPE2=COSTTYPE";
  m << "WEIGHT"
    << "DESCT"
    << "UNITCOST"
    << "LIBRARY"
    << "CATEGORY"
    << "CATEXPORT"
    << "LIBEXPORT"
    << "EXPORT"
    << "UOM" << kMaterialOnly;
  return m;
}

void SetDescriptor(TFieldDesc& field, const QString& name, Px type, int length) {
  field.FieldType = type;
  field.Name = name;
  field.Length = std::uint16_t(length);
}

}  // namespace

void TDataModule1::WidenCostTable(const engine::Table& staged) {
  Restruct.setDatabaseName(staged.databaseName());
  Restruct.setTableName(staged.tableName());
  for (const AddedField& f : kAddedFields) {
    SetDescriptor(Restruct.Field(), QString::fromLatin1(f.name), f.type, f.length);
    Restruct.AddField(false);
  }
  SetDescriptor(Restruct.Field(), "GRPTYPE2", Px::pxAlpha, 2);
  Restruct.ModifyField(kCodeField, false);
  Restruct.Execute();
}

bool TDataModule1::MoveCostLines(const char* kind) {
  // The query's rows are only moved: letting each go once moved keeps a large project's build to
  // one copy of its cost lines in memory. Only here: other builders read their source again.
  BatchMove.setReleaseSourceRows(true);
  const auto keepRows = qScopeGuard([this] { BatchMove.setReleaseSourceRows(false); });
  try {
    BatchMove.execute();
    return true;
  } catch (const std::exception& error) {
    ui_.Out.Message(QStringLiteral("Error %1 moving tblQntv_cst near record: %2\r\n%3")
                        .arg(QLatin1String(kind))
                        .arg(BatchMove.movedCount())
                        .arg(EngineMessage(error)));
    rec_.StagingAborted = true;
    return false;
  }
}

// Projects without a cost code: every material line is of level 0.
void TDataModule1::DeriveMaterialCodes(engine::Table& staged) {
  for (staged.first(); !staged.eof(); staged.next()) {
    staged.edit();
    staged.setValue("GRPTYPE2",
                    engine::Value::text(staged.asString("GRPTYPE") == "C" ? "M0" : "**"));
    staged.post();
  }
}

// Lines above level 0 move their quantity and cost into QTY2 and COST2.
void TDataModule1::SplitLevels(engine::Table& staged) {
  staged.first();
  if (staged.asString("GRPTYPE2").size() != 2) {
    rec_.StagingAborted = true;
    return;
  }
  for (; !staged.eof(); staged.next()) {
    const QString code = staged.asString("GRPTYPE2");
    if (code.isEmpty()) {
      if (!rec_.StagingAborted)
        ui_.Out.Message("Project needs ad Recalc prior to starting diDudere");
      rec_.StagingAborted = true;
      return;
    }
    staged.edit();
    if (code.size() >= 2 && code[1] == u'0') {
      staged.setValue("COST2", engine::Value::number(0));
      staged.setValue("QTY2", engine::Value::number(0));
    } else {
      staged.setValue("COST2", staged.value("COST"));
      staged.setValue("QTY2", staged.value("QTY"));
      staged.setValue("COST", engine::Value::number(0));
      staged.setValue("QTY", engine::Value::number(0));
    }
    staged.post();
  }
}

void TDataModule1::BuildCosts() {
  if (rec_.StagingAborted) return;
  ShowStatus("Building labor/material table");
  ProgressRange(10);
  engine::Table staged(session_), source(session_);
  engine::Query query(session_);
  staged.setDatabaseName(kTempAlias);
  staged.setTableName("XQVCOSTS.DB");
  source.setDatabaseName(kProjectAlias);
  source.setTableName("QNTV_CST.db");
  query.setDatabaseName(kProjectAlias);
  CopyTableStructure(source, staged, ui_.Out);
  WidenCostTable(staged);
  staged.open();

  query.setSql(MaterialQuery());
  query.open();
  ui_.Out.SetProgress(2);
  const bool hasCostType = query.fieldIndex("COSTTYPE") >= 0;
  BatchMove.setSource(&query);
  BatchMove.setDestination(&staged);
  BatchMove.mappings() = MaterialMappings(hasCostType);
  MoveCostLines("MAT");
  ShowStatus("Material table added");
  ui_.Out.SetProgress(5);
  ui_.Out.ProcessEvents();

  if (!rec_.StagingAborted) {
    if (!hasCostType) {
      DeriveMaterialCodes(staged);
      BatchMove.mappings() << "GRPTYPE2=TYPE";
    }
    ui_.Out.SetProgress(6);
    query.close();
    query.setSql(LaborQuery(rec_.AppRec.IncLaborL1));
    query.open();
    ui_.Out.SetProgress(7);
    for (const QString& entry : kMaterialOnly) BatchMove.mappings().removeAll(entry);
    MoveCostLines("LAB");
    // Its rows are all moved: let them go before the cost table is written and read again, which
    // is when a large project's build needs the most memory.
    query.close();
    ShowStatus("Labor table added");
    ui_.Out.SetProgress(8);
    ui_.Out.ProcessEvents();
    staged.reopen();
    if (!rec_.StagingAborted && staged.recordCount() > 0) SplitLevels(staged);
    ui_.Out.SetProgress(10);
  }
  staged.close();
  source.close();
  query.close();
}

}  // namespace tovantra::staging
