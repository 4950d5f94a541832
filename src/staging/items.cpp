// The project's item lines, flattened with their product, groups, phase and revision, into
// xQvItems.
#include "staging/data_module.h"
#include "staging/engine_message.h"
#include "staging/row_copy.h"
#include "staging/staging_tables.h"

namespace tovantra::staging {

namespace {

using engine::FieldDef;
using engine::FieldType;

const QStringList kItemQuery = {
    "SELECT T.Link_QuantivPrd AS LineID, T.Qty, P.Desct AS Item, P.Export, P.SectionName,",
    "  C.Name AS Category, L.Name AS Library, T.Width, T.Height, T.Depth, T.Weight,",
    "  GRP1.Name AS G1, GRP2.Name AS G2, GRP3.Name AS G3, T.Comments, T.Reference,",
    "  PH.Name AS Phase, PH.Desct AS PhaseTitle, RV.Name AS Revision, RV.Desct AS RevisionTitle,",
    "  T.Link_Loc, T.Link_Prod, PH.Link_phs, RV.Link_rev,",
    "  T.MatCost1, T.MatCost2, T.LabCost1, T.LabCost2, T.LabQty1, T.LabQty2",
    "FROM \"qntv_prd.db\" T",
    "  LEFT OUTER JOIN \"groups.db\" GRP1 ON T.Link_Con = GRP1.Link_Group",
    "  LEFT OUTER JOIN \"groups.db\" GRP2 ON T.Link_Fin = GRP2.Link_Group",
    "  LEFT OUTER JOIN \"groups.db\" GRP3 ON T.Link_Hdw = GRP3.Link_Group",
    "  INNER JOIN \"product.db\" P ON T.Link_Prod = P.Link_Prod",
    "  INNER JOIN \"prod_cat.db\" C ON P.Link_cat = C.Link_cat",
    "  INNER JOIN \"prod_lib.db\" L ON C.Link_lib = L.Link_lib",
    "  INNER JOIN \"phase.db\" PH ON T.Link_phs = PH.Link_phs",
    "  INNER JOIN \"revision.db\" RV ON T.Link_rev = RV.Link_rev",
    "ORDER BY LineID",
};

constexpr int kGroupWidth = 20;

// One part of the combined group key, from the group's name as staged (cut to its field).
QString GroupKeyPart(const engine::Dataset& source, const char* group) {
  const QString staged = source.asString(QString::fromLatin1(group)).left(kGroupWidth);
  return staged.isEmpty() ? QStringLiteral("None") : TrimControls(staged);
}

QString GroupKey(const engine::Dataset& source) {
  return GroupKeyPart(source, "G1") + u'|' + GroupKeyPart(source, "G2") + u'|' +
         GroupKeyPart(source, "G3");
}

}  // namespace

std::vector<FieldDef> ItemFields() {
  const auto alpha = [](const char* name, int width) {
    return FieldDef{name, FieldType::Alpha, width};
  };
  const auto number = [](const char* name) { return FieldDef{name, FieldType::Number, 8}; };
  const auto link = [](const char* name) { return FieldDef{name, FieldType::Long, 4}; };
  return {link("LINEID"),
          number("QTY"),
          alpha("ITEM", 40),
          alpha("EXPORT", 40),
          alpha("CATEGORY", 40),
          alpha("LIBRARY", 40),
          number("WIDTH"),
          number("HEIGHT"),
          number("DEPTH"),
          number("WEIGHT"),
          alpha("G1", kGroupWidth),
          alpha("G2", kGroupWidth),
          alpha("G3", kGroupWidth),
          alpha("SPECIFICATION", 64),
          alpha("COMMENTS", 80),
          alpha("REFERENCE", 40),
          alpha("SECTIONNAME", 40),
          alpha("PHASE", 20),
          alpha("PHASETITLE", 40),
          alpha("REVISION", 20),
          alpha("REVISIONTITLE", 40),
          link("LINK_LOC"),
          link("LINK_PROD"),
          link("LINK_PHS"),
          link("LINK_REV")};
}

void TDataModule1::BuildItems() {
  ShowStatus("Build table XQVITEMS.DB");
  engine::Table staged(session_);
  CreateStagingTable(staged, "XQVITEMS.DB", ItemFields(), 1);
  staged.open();
  qryQntvPrd.close();
  qryQntvPrd.setSql(kItemQuery);
  const int rows = OpenSource(qryQntvPrd);
  ProgressRange(rows);
  for (int count = 1; count <= rows; ++count) {
    if (!rec_.StagingAborted) {
      ui_.Out.SetProgress(count);
      ShowStatus(QStringLiteral("Building item %1\\%2").arg(count).arg(rows));
      try {
        staged.append();
        CopyRowByName(qryQntvPrd, staged, {"SPECIFICATION"});
        staged.setValue("SPECIFICATION", engine::Value::text(GroupKey(qryQntvPrd)));
        staged.post();
      } catch (const std::exception& error) {
        staged.cancel();
        ui_.Out.Message(EngineMessage(error));
        rec_.StagingAborted = true;
      }
    }
    qryQntvPrd.next();
  }
  DropIfAborted(staged);
  qryQntvPrd.close();
}

}  // namespace tovantra::staging
