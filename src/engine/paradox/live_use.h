#pragma once

#include <QString>

namespace tovantra::engine {

// Another program working on a project through the database engine marks the folder with lock
// files (PDOXUSRS.LCK, PARADOX.LCK) and holds byte-range locks on them while it uses the folder;
// programs under Wine and clients of a Samba share do so with locks that fcntl() sees. Files
// nobody holds are leftovers of a crash and do not count. The network control file (PDOXUSRS.NET)
// is held by every program of the engine for as long as it runs, whatever folders it uses: it
// says nothing about this folder, so it does not count either.

// Refuses (EngineError) to write the table at `dbPath` while another program uses it:
// kTableInUse when a lock file of its folder or the table itself is held by another process,
// kReadOnly when the folder is marked read-only for the engine (a PARADOX.DRO lock).
void ensureNoLiveUse(const QString& dbPath);

}  // namespace tovantra::engine
