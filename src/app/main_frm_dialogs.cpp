// The Preferences dialog and the About box of the main window.
#include "app/about_frm.h"
#include "app/main_frm.h"
#include "app/preferences_frm.h"
#include "core/preferences.h"
#include "environment/quantiv_registry.h"
#include "platform/version.h"
#include "staging/open_project.h"

namespace tovantra::app {

void TtoVTmainFrm::CreateDialogs() {
  const environment::TIniOut labelReader = environment::MakeLabelReader(Env->Registry);
  QStringList mileLabels;
  for (int n = 1; n <= 8; ++n) mileLabels << environment::ReadMileLabel(labelReader, n);
  preferencesFrm_ = new TPreferencesFrm({AppRec, ProjRec, QuantivRec.Labels, mileLabels}, this);
  aboutFrm_ = new TAboutFrm(
      {platform::programVersion(), setup_.Place.ExecutableFile, AppRec, QuantivRec, ProjRec}, this);
}

void TtoVTmainFrm::mnuEditPrefClick() {
  RunCommand([this] {
    if (preferencesFrm_->ShowModal() != 1) return;
    const core::PreferenceOutcome outcome =
        core::ApplyPreferences(AppRec, preferencesFrm_->Choices(), *this);
    if (outcome.InboxChanged) ShowImportFolder();
    LoadExportLogOnce();
    // The second labour level is chosen while staging: only a new build shows the change. The
    // Open Project dialog forgets its choice whenever it is shown, Cancel included; the project
    // to build again is then the one that is open.
    if (!outcome.Reopen) return;
    if (!OpenProjectResult.Found) OpenProjectResult = staging::OpenProjectChoice(QuantivRec);
    DoOpen();
  });
}

void TtoVTmainFrm::mnuHelpAboutClick() {
  aboutFrm_->ShowModal();
}

}  // namespace tovantra::app
