// The staging folder: where the staging tables are built, and what the program may delete there.
#pragma once

#include <QString>
#include <array>

namespace tovantra::core {

// The staging tables, by the base names of their file families.
inline constexpr std::array<const char*, 4> kStagingTables = {"XLOCATION", "XQVITEMS", "XQVCOSTS",
                                                              "XQVOPTIONS"};

// `tempDir` + "/" + `exeBase`, created when missing. A temporary folder that other users may
// write in (/tmp) would give every user of the machine the same staging folder; there the
// folder carries the user's login name and is the user's alone; when another user already holds
// that name, a new folder with an unforeseeable suffix is made instead.
QString MakeStagingFolder(const QString& tempDir, const QString& exeBase);

// Deletes the files of the staging tables' families from `folder` and nothing else: files that
// other programs or the user put there stay. Returns the number deleted.
int FlushStagingFolder(const QString& folder);

}  // namespace tovantra::core
