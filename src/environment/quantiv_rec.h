// The estimating application's environment as the whole program sees it: the project space, the
// user, the recent projects, the open project and the user's label names.
#pragma once

#include <QString>
#include <array>

#include "platform/folders.h"

namespace tovantra::environment {

struct TLabelRec {
  QString Location1, Location2, Location3, Location4;
  QString Contact1, Contact2, Contact3, Contact4;
  QString Alteration1, Alteration2, Alteration3, Alteration4;
  QString Markup1, Markup2;
  QString Material1, Material2;
  QString Labor1, Labor2;
};

// The folder of a project space (or of the program) that holds the system tables.
inline QString SystemFolderOf(const QString& dataPath) {
  return platform::childPath(dataPath, "System");
}

// The folder of a project space that holds one folder per project.
inline QString ProjectsFolderOf(const QString& dataPath) {
  return platform::childPath(dataPath, "Projects");
}

struct TQuantivRec {
  QString DataPath;  // root of the project space, without a trailing separator
  QString UserName;
  QString FullName;
  QString Title;
  QString Mobile;
  QString Email;
  QString SystemName;
  std::array<QString, 6> MRU;  // recent project titles 1 to 5; slot 0 is unused
  QString ProjectName;
  QString ProjectFolder;
  QString ProjectShortName;
  QString ProjectPassword;
  bool ProjectOpen = false;
  TLabelRec Labels;
};

}  // namespace tovantra::environment
