#include "cli/command_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/debug_log.h"
#include "core/settings.h"
#include "environment/choose_user.h"
#include "environment/db_session.h"
#include "environment/project_spaces.h"
#include "environment/quantiv_registry.h"
#include "platform/folders.h"

namespace tovantra::cli {

namespace {

void applyOverrides(core::TAppRec& app, const Options& o) {
  if (!o.inbox.isEmpty()) app.Inbox = QDir(o.inbox).absolutePath();
  if (o.contact) app.ContactType = *o.contact;
  if (o.laborLevel1) app.IncLaborL1 = *o.laborLevel1;
  if (o.writeBack) {
    app.IncMileLog = o.writeBack->milestone;
    app.IncRefLog = o.writeBack->reference;
  }
  if (o.milestone) app.MileIndex = *o.milestone - 1;
}

}  // namespace

CommandContext::CommandContext(const Options& opts)
    : options(opts), terminal(opts.yes), status(terminal, core::TheDebugLog()) {}

std::optional<ExitCode> SetUpRun(CommandContext& context, const QString& executableFile) {
  const platform::EnvLookup env = platform::systemEnvironment();
  const QString programFolder = QFileInfo(executableFile).absolutePath();
  try {
    context.env.Registry = platform::loadRegistry(env, programFolder);
  } catch (const platform::RegistryError& error) {
    // As in the window: a damaged registry file reads as empty; --space still finds a space.
    context.terminal.Message(error.message());
  }
  core::InitAppRec(context.app,
                   {executableFile, env, QString::fromLatin1(kWindowProgram),
                    QString::fromLatin1(kDebugLogName)},
                   core::TheDebugLog());
  core::WriteDebugLog(">>---tovantra-export " + QCoreApplication::arguments().mid(1).join(' '));
  environment::TQuantivRec& rec = context.env.QuantivRec;
  environment::LoadQuantivRec(rec, context.env.Registry, context.app.AppPath, context.terminal);
  const Options& o = context.options;
  if (!o.space.isEmpty()) {
    const QString space = QDir(environment::SpaceCandidate(o.space)).absolutePath();
    if (!environment::IsProjectSpace(space)) {
      context.terminal.Message("Not a project space (no System and Projects folders): " +
                               QDir::toNativeSeparators(space));
      return kNotFound;
    }
    rec.DataPath = space;
  }
  applyOverrides(context.app, o);
  environment::PrepareSession(context.env.Session, rec, context.app.myPriv, context.terminal);
  return std::nullopt;
}

std::optional<ExitCode> ChooseProject(CommandContext& context, const QString& title) {
  environment::ProjectCatalogue catalogue(context.env.Session, context.env.QuantivRec,
                                          context.env.OpenRec, context.terminal);
  environment::UserAndProjectSteps steps;
  steps.Login = [](QString&) { return false; };
  steps.ShowOpenProject = [] {};
  environment::ChooseUserAndProject({title}, context.env.QuantivRec, catalogue,
                                    context.env.Registry, context.env.Session, context.terminal,
                                    steps);
  if (context.env.OpenRec.Found) return std::nullopt;
  context.terminal.Message("<Project not found> " + title + "\r\n" + "in the project space " +
                           QDir::toNativeSeparators(context.env.QuantivRec.DataPath));
  return kNotFound;
}

}  // namespace tovantra::cli
