// The Export button: the export window over the selected phase, then the write-back and the
// export log once the user confirms.
#include <QDateTime>
#include <QPlainTextEdit>

#include "app/export_proj_frm.h"
#include "app/main_frm.h"
#include "app/phase_combo_box.h"
#include "export/export_flow.h"
#include "export/write_back.h"

namespace tovantra::app {

void TtoVTmainFrm::tbExportClick() {
  RunCommand([this] {
    core::TExportRec& state = AppRec.Export;
    if (!exporting::SelectPhaseForExport(state, comboBoxPhases_->currentIndex(),
                                         QuantivRec.ProjectName)) {
      Message("No phase selected to export");
      return;
    }
    exportProjFrm_->SetJob(
        exporting::MakeExportJob(AppRec, staging::kTempAlias,
                                 {QuantivRec.ProjectShortName, QuantivRec.ProjectName}, ProjRec));
    const bool confirmed = exportProjFrm_->exec() == QDialog::Accepted;
    if (const auto& outcome = exportProjFrm_->Outcome()) exporting::ApplyOutcome(state, *outcome);
    comboBoxPhases_->update();
    ShowExportResult(confirmed);
  });
}

void TtoVTmainFrm::ShowExportResult(bool confirmed) {
  if (!confirmed) {
    ShowStatus(0, exporting::CancelledLogLine());
    memoLog_->appendPlainText(exporting::CancelledLogLine());
    return;
  }
  const core::TExportRec& state = AppRec.Export;
  DoLogging(state.LinkPhs);
  for (const QString& line :
       exporting::ExportedLogLines(state, QuantivRec.ProjectName, AppRec.Inbox,
                                   QDateTime::currentDateTime(), setup_.Locale))
    memoLog_->appendPlainText(line);
  ShowStatus(0, exporting::ExportedStatusText(AppRec.Inbox, state.FileName));
}

void TtoVTmainFrm::DoLogging(qint32 linkPhs) {
  exporting::WriteBackContext context{Env->Session, staging::kProjectAlias,
                                      QuantivRec.ProjectFolder, *this, status_};
  exporting::DoLogging(context, exporting::WriteBackSettingsOf(AppRec), linkPhs);
}

}  // namespace tovantra::app
