// Working folders: existence, creation with parents, the temporary folder, file deletion.
#pragma once

#include <QString>
#include <functional>

namespace tovantra::platform {

// Reads one environment variable; an unset variable reads as empty.
using EnvLookup = std::function<QString(const QString& name)>;
EnvLookup systemEnvironment();

bool folderExists(const QString& path);

// Creates the folder with every missing parent; reports failure by its result, never raises.
bool forceFolders(const QString& path);

// The folder without a trailing separator (the root folder itself stays "/").
QString withoutTrailingSeparator(const QString& path);

// The temporary folder: "Temp", then TEMP, TMP, TMPDIR, then the system's temporary folder.
// Windows always sets "Temp"; here it is usually unset, and an empty value would put the
// staging folder at the file-system root.
QString temporaryFolder(const EnvLookup& env);

// Deletes the files matching a mask such as "<folder>/*.*", leaving out folders and hidden or
// special files; a file that cannot be deleted is skipped. Returns the number deleted.
int deleteFiles(const QString& mask);

// The drive part of a path as Windows shows it: "C:" for "C:\x", "\\server\share" for a
// network path, empty for anything else (every plain Linux path).
QString drivePart(const QString& path);

}  // namespace tovantra::platform
