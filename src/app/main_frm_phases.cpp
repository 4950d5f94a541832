// The phase selector and the three views of the selected phase on the "Main" page.
#include <QLabel>
#include <QPainter>

#include "app/main_frm.h"
#include "app/phase_combo_box.h"
#include "components/my_sort_grid.h"
#include "staging/open_project.h"
#include "staging/phase_views.h"

namespace tovantra::app {

// Reads the opened project's phase memory and phase list into the selector.
void TtoVTmainFrm::FillPhaseNames() {
  comboBoxPhases_->clear();
  const std::optional<int> selected = staging::LoadOpenedProject(
      Env->Session, AppRec, QuantivRec, *this, [this](const core::TPhaseRec& phase) {
        comboBoxPhases_->addItem(staging::PhaseEntryText(phase));
      });
  if (selected)
    comboBoxPhases_->setCurrentIndex(*selected);
  else
    SetButtons(false);
}

void TtoVTmainFrm::ComboBoxPhasesChange() {
  const int count =
      staging::FilterViewsToPhase(*DataModule1, AppRec.Export, comboBoxPhases_->currentIndex());
  pnlHeader_->setText("Records=" + QString::number(count));
  for (auto* grid : {wwGridQuantiv_, wwGridMaterials_, wwDBGrid1_}) grid->refresh();
}

void TtoVTmainFrm::ComboBoxPhasesDrawItem(QPainter& painter, int index, const QRect& rect,
                                          bool selected) {
  const auto& phases = AppRec.Export.Phases;
  if (index < 0 || index >= phases.size()) return;
  const QPalette& colours = comboBoxPhases_->palette();
  painter.fillRect(rect, selected ? colours.color(QPalette::Highlight) : QColor(Qt::gray));
  painter.setPen(selected ? colours.color(QPalette::HighlightedText) : QColor(Qt::white));
  QFont font = painter.font();
  if (phases[index].Exported) {
    painter.setPen(Qt::black);
    font.setStrikeOut(true);
  }
  painter.setFont(font);
  const int indent = qMax(font.pointSize(), 0);
  painter.drawText(rect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   staging::PhaseEntryText(phases[index]));
}

}  // namespace tovantra::app
