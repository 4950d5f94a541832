// The program's version texts and the one-line product text of the debug log.
#pragma once

#include <QDateTime>
#include <QString>

namespace tovantra::platform {

struct VersionInfo {
  QString ProductName;
  QString FileDescription;
  QString Comments;
  QString FileVersion;
  QString ProductVersion;
  QString CompanyName;
  QString LegalCopyright;
};

VersionInfo programVersion();

// The build's "compiled" time is the executable's modification time, as a user sees it.
QDateTime compiledTime(const QString& executableFile);

// That time as the system shows a date and time: short date, a space, long time; empty parts
// when the file cannot be found.
QString compiledText(const QString& executableFile);

// ProductName + ": " + FileVersion + " (" + executable's date and time + ")".
QString productInfo(const VersionInfo& version, const QString& executableFile);

}  // namespace tovantra::platform
