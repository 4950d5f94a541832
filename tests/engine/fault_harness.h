#pragma once

#include <QString>

#include <functional>
#include <string>

namespace tovantra::engine::testing {

// A write of the store to fail at every file operation in turn: `prepare` builds the table as it
// was before (in an empty folder, returning its .DB path), `change` makes the write.
struct FaultScenario {
  std::string name;
  std::function<QString(const QString& folder)> prepare;
  std::function<void(const QString& db)> change;
};

// How a run with a fault ended.
struct FaultRun {
  std::string label;  // "error at operation 3 (rename FOO.DB.new)" and the like
  QString db;         // the table after the run, in a folder that lives until the next run
  bool reported;      // the change raised an error (always true for a kill)
};

// Runs the change once without faults and counts its store operations, then for each of them
// and each kind of fault (an error, a short write, the process killed there, the last in a child
// process) runs it from a fresh copy of the old table with that operation failing, and calls
// `check` after each run. Returns the number of operations.
int runWithEveryFault(const FaultScenario& scenario,
                      const std::function<void(const FaultRun&)>& check);

}  // namespace tovantra::engine::testing
