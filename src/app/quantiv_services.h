// The login and Open Project dialogs of the run, and the services the main window gets from
// them and from the estimating environment.
#pragma once

#include <QStringList>
#include <memory>

#include "app/project_state.h"
#include "app/user_dialogs.h"
#include "environment/environment.h"

namespace tovantra::app {

class TLoginFrm;
class TOpenProjectFrm;
class TtoVTmainFrm;

class QuantivServices {
 public:
  // `arguments`: the command-line parameters after the program's name.
  QuantivServices(TtoVTmainFrm& window, environment::Environment& env,
                  std::shared_ptr<UserDialogs> dialogs, QStringList arguments);
  ~QuantivServices();

  ProjectServices Services();
  TLoginFrm& LoginFrm() { return *loginFrm_; }
  TOpenProjectFrm& OpenProjectFrm() { return *openProjectFrm_; }

 private:
  void PrepareSession();
  void ChooseUserAndProject();

  TtoVTmainFrm& window_;
  environment::Environment& env_;
  QStringList arguments_;
  TLoginFrm* loginFrm_;
  TOpenProjectFrm* openProjectFrm_;
};

}  // namespace tovantra::app
