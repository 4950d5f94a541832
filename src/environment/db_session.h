// The database session's two directories, set at start-up from the project space and the
// program's private folder.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/reporter.h"
#include "engine/session.h"
#include "environment/quantiv_rec.h"

namespace tovantra::environment {

// Upper case of the letters a to z only, as the session compares its directories.
QString AsciiUpper(const QString& text);

// Points the network control directory at DataPath (creating the folder when missing).
void SetNetFileDir(engine::Session& session, const TQuantivRec& rec, core::Reporter& reporter);

// The number of running copies of the program, this one included; 0 when unknown.
using InstanceCounter = std::function<int()>;

// Gives the session `dir` as its private directory, but only when this is the only running
// copy: two copies sharing one private directory would overwrite each other's work files.
void SetPrivateDir(engine::Session& session, const QString& dir, const InstanceCounter& count,
                   core::Reporter& reporter);

// The session as a run of the program starts it: the network directory at the project space, the
// private directory at `privDir` while this is the only running copy.
void PrepareSession(engine::Session& session, const TQuantivRec& rec, const QString& privDir,
                    core::Reporter& reporter);

// Processes whose executable file name equals that of `ownExecutable`, compared without regard
// to the case of a to z; 0 when the process list is unknown.
int CountInstances(const QString& ownExecutable, const std::optional<QStringList>& executables);
// The same over the running processes.
int CountInstances();

}  // namespace tovantra::environment
