// What the main window knows of the estimating application's session: the open project, the
// user's recent projects, and the Open Project dialog's answer.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace tovantra::app {

struct TQuantivRec {
  bool ProjectOpen = false;
  QString ProjectName;
  QString ProjectFolder;
  QString ProjectShortName;
  QString ProjectPassword;
  std::array<QString, 6> MRU;  // recent projects 1 to 5; slot 0 is unused
};

struct TOpenProjectResult {
  bool Found = false;
  QString ProjectFolder;
  QString ShortName;
  QString LongName;
  QString Password;
};

// The project catalogue as the window uses it. Until a catalogue is connected no project can
// be found, so the window stays in its no-project state.
struct ProjectServices {
  std::function<bool(const QString& title)> IsProjectHere = [](const QString&) { return false; };
  std::function<void(const QString& title, TOpenProjectResult& result)> GetProject =
      [](const QString&, TOpenProjectResult& result) { result.Found = false; };
  // Shows the Open Project dialog modally: 1 for OK, 2 for Cancel.
  std::function<int(TOpenProjectResult& result)> ShowOpenProject = [](TOpenProjectResult&) {
    return 2;
  };
};

}  // namespace tovantra::app
