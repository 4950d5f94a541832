// What the main window asks of the estimating environment: the start-up steps, the project
// catalogue and the Open Project dialog. QuantivServices connects them to the real dialogs;
// without it no project can be found and the window stays in its no-project state.
#pragma once

#include <QString>
#include <functional>

#include "environment/project_catalogue.h"
#include "environment/quantiv_rec.h"

namespace tovantra::app {

using environment::TOpenRec;
using environment::TQuantivRec;

struct ProjectServices {
  // Points the database session at the project space and the private folder.
  std::function<void()> PrepareSession = [] {};
  // The login or the command line's title, the user's details, the Open Project dialog.
  std::function<void()> ChooseUserAndProject = [] {};
  std::function<bool(const QString& title)> IsProjectHere = [](const QString&) { return false; };
  std::function<void(const QString& title, TOpenRec& result)> GetProject =
      [](const QString&, TOpenRec& result) { result.Found = false; };
  // Shows the Open Project dialog modally: 1 for OK, 2 for Cancel.
  std::function<int(TOpenRec& result)> ShowOpenProject = [](TOpenRec&) { return 2; };
};

}  // namespace tovantra::app
