#include "platform/version.h"

#include <QFileInfo>
#include <QLocale>

#include "platform/local_time.h"

namespace tovantra::platform {

QDateTime compiledTime(const QString& executableFile) {
  return QFileInfo(executableFile).lastModified();
}

QString compiledText(const QString& executableFile) {
  return shortDateLongTime(compiledTime(executableFile), QLocale::system());
}

QString productInfo(const VersionInfo& version, const QString& executableFile) {
  return version.ProductName + ": " + version.FileVersion + " (" + compiledText(executableFile) +
         ")";
}

}  // namespace tovantra::platform
