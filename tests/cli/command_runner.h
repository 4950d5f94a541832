// Runs the real tovantra-export as its own process from a program folder of its own (a copy of
// the executable beside a settings file of the test's making), over a sample space, with its
// temporary folder, configuration folder and locale fixed, so that nothing of the machine's
// own installation takes part.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tovantra::clitest {

struct CommandResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

class CommandRunner {
 public:
  CommandRunner();

  // The small sample space (seed 1), written into this runner's folder on first use.
  QString Space();
  QString ProjectFolder(const QString& shortName) { return Space() + "/Projects/" + shortName; }
  QString ProgramFolder() const { return root_.filePath(QStringLiteral("program")); }
  // The copy of the command in the program folder (tovantra-export.exe on Windows).
  QString Executable() const;
  QString Inbox() const { return root_.filePath(QStringLiteral("inbox")); }
  QString Root() const { return root_.path(); }
  // The settings file beside the copied executable.
  QString SettingsFile() const { return ProgramFolder() + "/toVANTRA.INI"; }
  void WriteSettings(const QString& text);

  // Runs the command with `arguments`; --space and --inbox of this runner are added unless the
  // arguments name their own (each only while AddSpace, AddInbox is on).
  CommandResult Run(QStringList arguments);
  // The same on a terminal of its own (a pseudo-terminal for standard input, output and error):
  // everything it writes arrives in `out`; `answer` is typed when it asks a yes/no question.
  CommandResult RunOnTerminal(QStringList arguments, const QByteArray& answer);
  // An environment variable for the following runs.
  void SetEnv(const QString& name, const QString& value) { extraEnv_ << name << value; }

  bool AddInbox = true;
  bool AddSpace = true;

 private:
  QStringList CompleteArguments(QStringList arguments);
  QProcessEnvironment Environment() const;

  QStringList extraEnv_;
  QTemporaryDir root_;
  bool spaceWritten_ = false;
};

QByteArray ReadBytes(const QString& path);

// --project TITLE --phase NAME and `more`.
inline QStringList ExportArgs(const QString& project, const QString& phase,
                              const QStringList& more = {}) {
  return QStringList{QStringLiteral("--project"), project, QStringLiteral("--phase"), phase} + more;
}

}  // namespace tovantra::clitest
