// The option values of symbols with an export code into xQvOptions.
#include "staging/data_module.h"
#include "staging/engine_message.h"
#include "staging/row_copy.h"
#include "staging/staging_tables.h"

namespace tovantra::staging {

namespace {

using engine::FieldDef;
using engine::FieldType;

const QStringList kOptionQuery = {
    "SELECT DISTINCT O.Link_QuantivPrd AS LineId, S.Link_Symbol AS OptId, S.Name,",
    "  O.OptValue, O.Str_Val AS OptStrValue, S.Export",
    "FROM \"qntv_opt.db\" O INNER JOIN \"symbol.db\" S ON S.Link_Symbol = O.Link_Symbol",
    "WHERE S.Export <> \"\"",
    "ORDER BY S.Export",
};

}  // namespace

std::vector<FieldDef> OptionFields() {
  return {{"LINEID", FieldType::Long, 4},        {"OPTID", FieldType::Long, 4},
          {"NAME", FieldType::Alpha, 20},        {"OPTVALUE", FieldType::Number, 8},
          {"OPTSTRVALUE", FieldType::Alpha, 40}, {"EXPORT", FieldType::Alpha, 40}};
}

void TDataModule1::BuildOptions() {
  ShowStatus("Build table XQVOPTIONS.DB");
  engine::Table staged(session_);
  CreateStagingTable(staged, "XQVOPTIONS.DB", OptionFields(), 2);
  staged.open();
  qryItemOptions.close();
  qryItemOptions.setSql(kOptionQuery);
  const int rows = OpenSource(qryItemOptions);
  ProgressRange(rows);
  for (int count = 1; count <= rows; ++count) {
    if (!rec_.StagingAborted) {
      ui_.Out.SetProgress(count);
      ShowStatus(QStringLiteral("Building option %1\\%2").arg(count).arg(rows));
      try {
        staged.append();
        CopyRowByName(qryItemOptions, staged);
        staged.post();
      } catch (const std::exception& error) {
        staged.cancel();
        ui_.Out.Message(EngineMessage(error));
        rec_.StagingAborted = true;
      }
    }
    qryItemOptions.next();
  }
  DropIfAborted(staged);
  qryItemOptions.close();
}

}  // namespace tovantra::staging
