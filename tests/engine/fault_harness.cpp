#include "fault_harness.h"

#include "engine/paradox/store_file.h"
#include "engine/types/engine_error.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#ifdef _WIN32
#include <QProcess>

#include <cstdlib>

#include "platform/process.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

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

void runUntilKilled(const FaultScenario& s, const QString& db, int target) {
  auto countdown = std::make_shared<Countdown>();
  countdown->target = target;
  countdown->fault = StoreFault::Kill;
  setStoreFaultHook([countdown](StoreOp op, const QString& p) { return (*countdown)(op, p); });
  runChange(s, db);
}

#ifdef _WIN32
// Windows has no fork: the test program runs again, this test alone, and the variable below
// tells runWithEveryFault() in there which scenario to run on which table, killed where.
constexpr char kChildVariable[] = "TOVANTRA_FAULT_KILL";

bool runKilledChild(const FaultScenario& s, const QString& db, int target) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVariable),
             QString::fromStdString(s.name) + '\n' + QString::number(target) + '\n' + db);
  child.setProcessEnvironment(env);
  child.start(platform::ownExecutable(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  if (!child.waitForFinished(600000)) child.kill();
  return child.exitCode() == 137;
}

// In such a child: runs the one scenario asked for and ends; any other returns at once.
int runAsChild(const FaultScenario& s) {
  const QStringList asked = qEnvironmentVariable(kChildVariable).split('\n');
  if (asked.size() != 3 || asked[0] != QString::fromStdString(s.name)) return 0;
  runUntilKilled(s, asked[2], asked[1].toInt());
  std::_Exit(0);  // not killed: the operation was never reached
}
#else
// The kill happens in a child, so that this process lives on to look at the folder.
bool runKilledChild(const FaultScenario& s, const QString& db, int target) {
  const pid_t child = ::fork();
  if (child == 0) {
    runUntilKilled(s, db, target);
    ::_exit(0);  // not killed: the operation was never reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}
#endif

}  // namespace

int runWithEveryFault(const FaultScenario& s, const std::function<void(const FaultRun&)>& check) {
#ifdef _WIN32
  if (qEnvironmentVariableIsSet(kChildVariable)) return runAsChild(s);
#endif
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
