/*
 * Folder and path helpers for the platform code: environment reads go through an EnvLookup so that
 * callers can supply their own, paths lose trailing separators, and names are matched against
 * folder listings. Creation, probing and deletion report failure by their result rather than
 * raising.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace tovantra::platform {

EnvLookup systemEnvironment() {
  // The name is handed over in the local 8-bit encoding; an unset variable comes back as an empty
  // string.
  return [](const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
}

bool folderExists(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

// The listing is asked even when the name as given exists: a file system blind to case (Windows,
// a network share) finds any spelling, and the one on disk is what messages and captions show.
QString childPath(const QString& folder, const QString& name) {
  const auto join = [&](const QString& entry) {
    return folder.endsWith('/') ? folder + entry : folder + '/' + entry;
  };
  // An empty name joins to the folder with a trailing separator, and the folder is not listed.
  if (name.isEmpty()) return join(name);
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  if (entries.contains(name)) return join(name);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return join(entry);
  return join(name);
}

bool forceFolders(const QString& path) {
  if (path.isEmpty()) return false;
  return QDir().mkpath(path);
}

bool forceFolders(const QString& path, QString& whyNot) {
  if (path.isEmpty()) {
    whyNot = "No folder named";
    return false;
  }
  std::error_code error;
  // From UTF-16, so that Windows gets every character of the name, not the ANSI page's.
  std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
  // Success needs both no error and a folder at the path; with no error but no folder there, the
  // text blames a file in the way.
  if (!error && folderExists(path)) return true;
  const QString reason = error ? QString::fromLocal8Bit(error.message())
                               : QString("A file of that name is in the way");
  whyNot = "Cannot create " + path + ": " + reason;
  return false;
}

QString withoutTrailingSeparator(const QString& path) {
  // More than one character must remain, so "/" stays as it is and "/tmp//" becomes "/tmp".
  QString result = path;
  while (result.size() > 1 && (result.endsWith('/') || result.endsWith('\\'))) result.chop(1);
  return result;
}

QString temporaryFolder(const EnvLookup& env) {
  for (const char* name : {"Temp", "TEMP", "TMP", "TMPDIR"}) {
    // A value made only of blanks counts as unset, and the next name is tried.
    const QString value = env(QString::fromLatin1(name)).trimmed();
    if (!value.isEmpty()) return withoutTrailingSeparator(value);
  }
  return withoutTrailingSeparator(QDir::tempPath());
}

QString userConfigFolder(const EnvLookup& env) {
#ifdef Q_OS_WIN
  const QString appData = QDir::fromNativeSeparators(env("APPDATA"));
  // An APPDATA that is unset or relative gives an empty result rather than a folder beside the
  // working directory.
  return QDir::isAbsolutePath(appData) ? withoutTrailingSeparator(appData) : QString();
#else
  const QString xdg = env("XDG_CONFIG_HOME");
  if (QDir::isAbsolutePath(xdg)) return withoutTrailingSeparator(xdg);
  const QString home = env("HOME");
  return home.isEmpty() ? QString() : withoutTrailingSeparator(home) + "/.config";
#endif
}

bool canWriteIn(const QString& folder) {
  if (!folderExists(folder)) return false;
  QTemporaryFile probe(folder + "/.write-probe-XXXXXX");
  // The probe file is removed again when the QTemporaryFile goes out of scope.
  return probe.open();
}

int deleteFiles(const QString& mask) {
  const QFileInfo maskInfo(mask);
  QString pattern = maskInfo.fileName();
  if (pattern == "*.*") pattern = "*";  // Windows' "all files", with or without an extension
  const QDir folder = maskInfo.dir();
  int deleted = 0;
  // Only plain files are listed; without QDir::Hidden, hidden entries stay out.
  for (const QString& name : folder.entryList({pattern}, QDir::Files)) {
    if (QFile::remove(folder.filePath(name))) ++deleted;
  }
  return deleted;
}

namespace {

bool isSeparator(QChar c) {
  return c == '\\' || c == '/';
}

}  // namespace

QString drivePart(const QString& path) {
  if (path.size() >= 2 && path[1] == ':' && path[0].isLetter()) return path.left(2);
  if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return {};
  // Network path: two separators, the server, a separator and the share name.
  const qsizetype serverEnd = [&] {
    for (qsizetype i = 2; i < path.size(); ++i)
      if (isSeparator(path[i])) return i;
    return qsizetype(-1);
  }();
  // The server name must not be empty, and a share name must follow it: "//srv/share/dir" gives
  // "//srv/share", while "//srv", "//srv/" and "///x" give empty.
  if (serverEnd <= 2 || serverEnd + 1 >= path.size()) return {};
  qsizetype shareEnd = serverEnd + 1;
  while (shareEnd < path.size() && !isSeparator(path[shareEnd])) ++shareEnd;
  return path.left(shareEnd);
}

}  // namespace tovantra::platform
