// Working folders: existence, creation with parents, the temporary folder, file deletion.
#pragma once

#include <QString>
#include <functional>

namespace tovantra::platform {

// Reads one environment variable; an unset variable reads as empty.
using EnvLookup = std::function<QString(const QString& name)>;
EnvLookup systemEnvironment();

bool folderExists(const QString& path);

// `name` inside `folder`, spelled as on disk: Windows finds files and folders without regard to
// case, so a folder copied from there may spell "System" as "SYSTEM". An exact match wins; with
// none, any entry equal without regard to case; with none either, `name` as given.
QString childPath(const QString& folder, const QString& name);

// Creates the folder with every missing parent; reports failure by its result, never raises.
bool forceFolders(const QString& path);
// The same, telling why it failed: the text names the folder and the system's reason.
bool forceFolders(const QString& path, QString& whyNot);

// The folder without a trailing separator (the root folder itself stays "/").
QString withoutTrailingSeparator(const QString& path);

// The temporary folder: "Temp", then TEMP, TMP, TMPDIR, then the system's temporary folder.
// Windows always sets "Temp"; here it is usually unset, and an empty value would put the
// staging folder at the file-system root.
QString temporaryFolder(const EnvLookup& env);

// Whether users other than the owner may create files in the folder, as in /tmp.
bool sharedFolder(const QString& path);

// Creates the folder for the current user alone (owner-only permissions) unless it exists;
// true when it then exists, belongs to the current user and is not shared.
bool forcePrivateFolder(const QString& path);

// The current user's login name; the numeric user id when the name is unknown.
QString loginName();
// A text that tells this user from the others on the machine, for names of per-user objects such
// as the single-instance lock: the user id on Linux, the login name on Windows.
QString currentUserKey();

// The user's configuration folder: on Windows the application-data folder APPDATA; elsewhere
// XDG_CONFIG_HOME, else ~/.config. Empty when the variables name none.
QString userConfigFolder(const EnvLookup& env);

// Whether the program may create and replace files in the folder (tried, not guessed from the
// permission bits).
bool canWriteIn(const QString& folder);

// Deletes the files matching a mask such as "<folder>/*.*", leaving out folders and hidden or
// special files; a file that cannot be deleted is skipped. Returns the number deleted.
int deleteFiles(const QString& mask);

// The drive part of a path as Windows shows it: "C:" for "C:\x", "\\server\share" for a
// network path, empty for anything else (every plain Linux path).
QString drivePart(const QString& path);

}  // namespace tovantra::platform
