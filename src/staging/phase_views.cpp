#include "staging/phase_views.h"

#include "staging/data_module.h"

namespace tovantra::staging {

QStringList ChecklistSql() {
  return {
      QStringLiteral("SELECT"),
      QStringLiteral("  PH.Name, PH.Desct, PH.Link_Phs, PH.Issue_Date, PH.End_Date, SUM(T.Qty) "
                     "As ItemCount, COUNT(T.Qty) As LineCount"),
      QStringLiteral("FROM"),
      QStringLiteral("  \"phase.db\" AS PH, \"Qntv_prd.db\" AS T"),
      QStringLiteral("WHERE"),
      QStringLiteral("   PH.Link_Phs=T.Link_Phs"),
      QStringLiteral("GROUP BY"),
      QStringLiteral("   PH.Name, PH.Desct, PH.Link_Phs, PH.Issue_Date, PH.End_Date"),
      QStringLiteral("ORDER BY"),
      QStringLiteral("  PH.Name"),
  };
}

QStringList ItemsViewSql() {
  return {
      QStringLiteral("SELECT T.SPECIFICATION as SpecGroup, T.Phase, T.LineID, L.Location,"),
      QStringLiteral(" T.Qty, T.Item, T.Width, T.Height, T.Depth, T.Link_Phs"),
      QStringLiteral("FROM \"xQvItems.db\" as T, \"xLocation.db\" as L"),
      QStringLiteral("WHERE (T.Link_Loc = L.Link_loc)"),
      QStringLiteral("ORDER BY T.PHASE, T.SPECIFICATION, L.LOCATION"),
  };
}

QStringList MaterialsViewSql() {
  return {
      QStringLiteral("SELECT T.Specification as SpecGroup, M.Library, M.Category, SUM(M.Qty) as "
                     "Qty, M.Uom, M.Desct as Material, T.Link_Phs"),
      QStringLiteral("FROM xQvItems AS T JOIN xQvCosts as M ON T.LineId=M.Link_QuantivPrd"),
      QStringLiteral("WHERE xQvCosts.GrpType=\"C\""),
      QStringLiteral("GROUP BY T.Link_Phs, T.Specification, M.Library, M.Category, M.Desct, M.Uom"),
  };
}

QStringList LaborViewSql() {
  return {
      QStringLiteral("SELECT L.CatExport as CostCode, L.Library, L.Category, SUM(L.Qty) as Qty, "
                     "L.Uom, L.Desct as Labor, T.Link_Phs"),
      QStringLiteral("FROM xQvItems AS T JOIN xQvCosts as L ON T.LineId=L.Link_QuantivPrd"),
      QStringLiteral("WHERE xQvCosts.GrpType=\"L\""),
      QStringLiteral("GROUP BY T.Link_Phs, L.CatExport, L.Library, L.Category, L.Desct, L.Uom"),
  };
}

void ResetPhaseState(core::TExportRec& state) {
  state.LinkPhs = -1;
  state.ItemCount = 0;
  state.PhaseCount = 0;
  state.LineCount = 0;
  state.FileName.clear();
  state.Phases.clear();
}

void ReadPhaseList(engine::Query& checklist, core::TExportRec& state,
                   const std::function<void(const core::TPhaseRec&)>& added) {
  checklist.close();
  checklist.open();
  checklist.first();
  state.PhaseCount = checklist.recordCount();
  state.Phases.reserve(state.PhaseCount);
  for (; !checklist.eof(); checklist.next()) {
    core::TPhaseRec phase;
    phase.Name = checklist.asString(QStringLiteral("Name"));
    phase.Desct = checklist.asString(QStringLiteral("Desct"));
    phase.Link_Phs = qint32(checklist.asInteger(QStringLiteral("Link_Phs")));
    phase.Issue_Date = checklist.asDateTime(QStringLiteral("Issue_Date"));
    phase.End_Date = checklist.asDateTime(QStringLiteral("End_Date"));
    state.Phases.append(phase);
    if (added) added(phase);
  }
  checklist.close();
}

int ChooseRememberedPhase(core::TExportRec& state) {
  const int count = int(state.Phases.size());
  if (state.PhaseIndex < 0 || state.PhaseIndex >= count) {
    if (count == 0) return -1;
    state.PhaseIndex = 0;
  }
  state.LinkPhs = state.Phases[state.PhaseIndex].Link_Phs;
  return state.PhaseIndex;
}

void MarkExportedFromMemory(core::TExportRec& state) {
  for (core::TPhaseRec& phase : state.Phases)
    phase.Exported = state.MruPhases.contains(QString::number(phase.Link_Phs));
}

QString PhaseEntryText(const core::TPhaseRec& phase) {
  return phase.Name + QStringLiteral(" - ") + phase.Desct;
}

QString PhaseFilter(qint32 linkPhs) {
  return QStringLiteral("Link_Phs=") + QString::number(linkPhs);
}

int FilterViewsToPhase(TDataModule1& data, core::TExportRec& state, int selected) {
  state.PhaseIndex = selected;
  if (selected >= 0 && selected < state.Phases.size())
    state.LinkPhs = state.Phases[selected].Link_Phs;
  const QString filter = PhaseFilter(state.LinkPhs);
  for (engine::Query* view : {&data.qryQuantiv, &data.qryMaterials, &data.qryLabor}) {
    view->close();
    view->setFiltered(true);
    view->setFilter(filter);
    view->open();
  }
  state.ItemCount = data.qryQuantiv.recordCount();
  return state.ItemCount;
}

QString QuantityText(double value, const QLocale& locale) {
  QLocale shown = locale;
  shown.setNumberOptions(shown.numberOptions() & ~QLocale::OmitGroupSeparator);
  return shown.toString(value, 'f', 2);
}

}  // namespace tovantra::staging
