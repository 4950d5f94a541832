// The folder browser: a caption, a line of text above the folders, a preselected folder, and
// the folder the user confirmed.
#pragma once

#include <QString>

class QWidget;

namespace tovantra::app {

class FolderBrowser {
 public:
  QString Caption;
  QString Text;
  // Shown first when not empty; after a confirmed Execute, the chosen folder.
  QString SelectedFolder;

  // Shows the browser modally; true when the user confirmed a folder.
  bool Execute(QWidget* parent);
};

}  // namespace tovantra::app
