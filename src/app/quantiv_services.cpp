#include "app/quantiv_services.h"

#include "app/login_frm.h"
#include "app/main_frm.h"
#include "app/open_project_frm.h"
#include "environment/choose_user.h"
#include "environment/db_session.h"

namespace tovantra::app {

QuantivServices::QuantivServices(TtoVTmainFrm& window, environment::Environment& env,
                                 std::shared_ptr<UserDialogs> dialogs, QStringList arguments)
    : window_(window),
      env_(env),
      arguments_(std::move(arguments)),
      loginFrm_(new TLoginFrm(&window)),
      openProjectFrm_(new TOpenProjectFrm(env, std::move(dialogs), &window)) {}

// The dialogs belong to the window, which deletes them.
QuantivServices::~QuantivServices() = default;

ProjectServices QuantivServices::Services() {
  ProjectServices services;
  services.PrepareSession = [this] { PrepareSession(); };
  services.ChooseUserAndProject = [this] { ChooseUserAndProject(); };
  services.IsProjectHere = [this](const QString& title) {
    return openProjectFrm_->IsProjectHere(title);
  };
  services.GetProject = [this](const QString& title, TOpenRec&) {
    openProjectFrm_->GetProject(title);
  };
  services.ShowOpenProject = [this](TOpenRec&) {
    return openProjectFrm_->exec() == QDialog::Accepted ? 1 : 2;
  };
  return services;
}

void QuantivServices::PrepareSession() {
  environment::PrepareSession(env_.Session, env_.QuantivRec, window_.AppRec.myPriv, window_);
}

void QuantivServices::ChooseUserAndProject() {
  environment::UserAndProjectSteps steps;
  steps.Login = [this](QString& name) { return loginFrm_->Execute(name); };
  steps.ShowOpenProject = [this] { openProjectFrm_->exec(); };
  environment::ChooseUserAndProject(arguments_, env_.QuantivRec, openProjectFrm_->Catalogue(),
                                    env_.Registry, env_.Session, window_, steps);
}

}  // namespace tovantra::app
