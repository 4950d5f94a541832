// The phase list of the opened project and the three views of the selected phase's staged data:
// its item lines, their materials per group and their labour per cost code.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/app_rec.h"
#include "engine/sql/query.h"

namespace tovantra::staging {

class TDataModule1;

// Phases that have at least one item line, in the order of their names (alias ProjectAlias).
QStringList ChecklistSql();
// The three views over the staging tables; the phase is chosen by a filter on their result.
QStringList ItemsViewSql();
QStringList MaterialsViewSql();
QStringList LaborViewSql();

// Forgets the previous project's phases; PhaseIndex and MruPhases stay (read from the settings).
void ResetPhaseState(core::TExportRec& state);

// Reads the phase list into Phases and PhaseCount. Errors of the query reach the caller; the
// phases read before the error stay in Phases. `added` hears of each phase as it is read.
void ReadPhaseList(engine::Query& checklist, core::TExportRec& state,
                   const std::function<void(const core::TPhaseRec&)>& added);

// Selects the remembered phase, or the first when the remembered index names none; -1 when
// there are no phases. Sets PhaseIndex and LinkPhs accordingly.
int ChooseRememberedPhase(core::TExportRec& state);

// Marks every phase whose Link_Phs is listed in MruPhases as exported.
void MarkExportedFromMemory(core::TExportRec& state);

QString PhaseEntryText(const core::TPhaseRec& phase);
QString PhaseFilter(qint32 linkPhs);

// Takes the selector's entry `selected` and filters the three views to its phase; returns the
// number of item lines, which also becomes ItemCount. Opening a view may raise the engine's error.
int FilterViewsToPhase(TDataModule1& data, core::TExportRec& state, int selected);

// A quantity as the views show it: "#,##0.00" with the locale's separators.
QString QuantityText(double value, const QLocale& locale = QLocale::system());

}  // namespace tovantra::staging
