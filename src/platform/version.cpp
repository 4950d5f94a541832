#include "platform/version.h"

#include <QFileInfo>
#include <QLocale>

#include "platform/version_constants.h"

namespace tovantra::platform {

VersionInfo programVersion() {
  using namespace version;
  return VersionInfo{kProductName,    kFileDescription, kComments,      kFileVersion,
                     kProductVersion, kCompanyName,     kLegalCopyright};
}

QDateTime compiledTime(const QString& executableFile) {
  return QFileInfo(executableFile).lastModified();
}

QString compiledText(const QString& executableFile) {
  const QLocale locale = QLocale::system();
  const QDateTime stamp = compiledTime(executableFile);
  return locale.toString(stamp.date(), QLocale::ShortFormat) + ' ' +
         locale.toString(stamp.time(), QLocale::LongFormat);
}

QString productInfo(const VersionInfo& version, const QString& executableFile) {
  return version.ProductName + ": " + version.FileVersion + " (" + compiledText(executableFile) +
         ")";
}

}  // namespace tovantra::platform
