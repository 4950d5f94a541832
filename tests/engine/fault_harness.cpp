#include "fault_harness.h"

#include "engine/paradox/store_file.h"
#include "engine/types/engine_error.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace tovantra::engine::testing {

namespace {

const char* opName(StoreOp op) {
  switch (op) {
    case StoreOp::Open:
      return "open";
    case StoreOp::Write:
      return "write";
    case StoreOp::Sync:
      return "sync";
    case StoreOp::Rename:
      return "rename";
    case StoreOp::Remove:
      return "remove";
    case StoreOp::Truncate:
      return "truncate";
  }
  return "?";
}

// Fails the `target`-th operation (1-based) with `fault`; records what it was.
struct Countdown {
  int seen = 0;
  int target = 0;
  StoreFault fault = StoreFault::None;
  std::string what;
  StoreFault operator()(StoreOp op, const QString& path) {
    if (++seen != target) return StoreFault::None;
    what = std::string(opName(op)) + " " + QFileInfo(path).fileName().toStdString();
    return fault;
  }
};

bool runChange(const FaultScenario& s, const QString& db) {
  try {
    s.change(db);
    return false;
  } catch (const EngineError&) {
    return true;
  }
}

// The kill happens in a child, so that this process lives on to look at the folder.
bool runKilledChild(const FaultScenario& s, const QString& db, int target) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto countdown = std::make_shared<Countdown>();
    countdown->target = target;
    countdown->fault = StoreFault::Kill;
    setStoreFaultHook([countdown](StoreOp op, const QString& p) { return (*countdown)(op, p); });
    runChange(s, db);
    ::_exit(0);  // not killed: the operation was never reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

}  // namespace

int runWithEveryFault(const FaultScenario& s, const std::function<void(const FaultRun&)>& check) {
  auto counter = std::make_shared<Countdown>();
  {
    QTemporaryDir clean;
    const QString db = s.prepare(clean.path());
    setStoreFaultHook([counter](StoreOp op, const QString& p) { return (*counter)(op, p); });
    const bool failed = runChange(s, db);
    setStoreFaultHook({});
    EXPECT_FALSE(failed) << s.name << ": the change fails without any fault";
  }
  const int operations = counter->seen;
  for (int target = 1; target <= operations; ++target) {
    for (StoreFault fault : {StoreFault::Error, StoreFault::ShortWrite, StoreFault::Kill}) {
      QTemporaryDir folder;
      const QString db = s.prepare(folder.path());
      FaultRun run{{}, db, false};
      if (fault == StoreFault::Kill) {
        run.reported = runKilledChild(s, db, target);
        run.label = "killed at operation " + std::to_string(target);
      } else {
        auto countdown = std::make_shared<Countdown>();
        countdown->target = target;
        countdown->fault = fault;
        setStoreFaultHook(
            [countdown](StoreOp op, const QString& p) { return (*countdown)(op, p); });
        run.reported = runChange(s, db);
        setStoreFaultHook({});
        run.label = std::string(fault == StoreFault::Error ? "error" : "short write") +
                    " at operation " + std::to_string(target) + " (" + countdown->what + ")";
      }
      check(run);
    }
  }
  return operations;
}

}  // namespace tovantra::engine::testing
