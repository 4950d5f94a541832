#include "command_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <vector>

#include "sample_space.h"

namespace tovantra::clitest {

CommandRunner::CommandRunner() {
  QDir().mkpath(ProgramFolder());
  QDir().mkpath(root_.filePath(QStringLiteral("tmp")));
  const QString copy = Executable();
  if (!QFile::copy(QStringLiteral(TOVANTRA_EXPORT_EXE), copy))
    ADD_FAILURE() << "cannot copy " << TOVANTRA_EXPORT_EXE;
}

QString CommandRunner::Executable() const {
  return ProgramFolder() + "/" + QFileInfo(QStringLiteral(TOVANTRA_EXPORT_EXE)).fileName();
}

QString CommandRunner::Space() {
  const QString space = root_.filePath(QStringLiteral("space"));
  if (!spaceWritten_) {
    samplespace::writeSampleSpace(space, {samplespace::SpaceSize::Small, 1});
    spaceWritten_ = true;
  }
  return space;
}

void CommandRunner::WriteSettings(const QString& text) {
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
}

QStringList CommandRunner::CompleteArguments(QStringList arguments) {
  const bool listing = arguments.contains(QStringLiteral("--help")) ||
                       arguments.contains(QStringLiteral("--version"));
  if (!listing && AddSpace && !arguments.contains(QStringLiteral("--space")))
    arguments << QStringLiteral("--space") << Space();
  if (!listing && AddInbox && !arguments.contains(QStringLiteral("--inbox")))
    arguments << QStringLiteral("--inbox") << Inbox();
  return arguments;
}

QProcessEnvironment CommandRunner::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"Temp", "TEMP", "TMP", "WINEPREFIX", "TOVANTRA_REGISTRY", "LANGUAGE"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("TMPDIR"), root_.filePath(QStringLiteral("tmp")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("APPDATA"), root_.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("WINEPREFIX"), root_.filePath(QStringLiteral("no-wine")));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
  for (qsizetype i = 0; i + 1 < extraEnv_.size(); i += 2)
    env.insert(extraEnv_[i], extraEnv_[i + 1]);
  return env;
}

CommandResult CommandRunner::Run(QStringList arguments) {
  arguments = CompleteArguments(arguments);
  const QProcessEnvironment env = Environment();
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(root_.path());
  process.start(Executable(), arguments);
  CommandResult result;
  if (!process.waitForFinished(600000)) {
    ADD_FAILURE() << "tovantra-export did not finish: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
#ifdef _WIN32
  // A Windows program's redirected output ends its lines as Windows does.
  result.out.replace("\r\n", "\n");
  result.err.replace("\r\n", "\n");
#endif
  return result;
}

CommandResult CommandRunner::RunOnTerminal(QStringList arguments, const QByteArray& answer) {
#ifdef _WIN32
  ADD_FAILURE() << "no pseudo-terminal on Windows";
  (void)arguments;
  (void)answer;
  return {};
#else
  arguments = CompleteArguments(arguments);
  std::vector<QByteArray> args{QFile::encodeName(Executable())};
  for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
  std::vector<QByteArray> vars;
  for (const QString& v : Environment().toStringList()) vars.push_back(v.toLocal8Bit());
  std::vector<char*> argv, envp;
  for (QByteArray& a : args) argv.push_back(a.data());
  for (QByteArray& v : vars) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const QByteArray folder = QFile::encodeName(root_.path());

  CommandResult result;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) {
    ADD_FAILURE() << "forkpty failed";
    return result;
  }
  if (child == 0) {
    if (::chdir(folder.constData()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  bool answered = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    result.out.append(buffer, n);
    if (!answered && result.out.contains("[y/N] ")) {
      (void)::write(master, answer.constData(), answer.size());
      answered = true;
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
#endif
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace tovantra::clitest
