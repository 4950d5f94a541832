// What one run of tovantra-export works with: the estimating environment, the settings of the
// window program with this run's overrides, and the user's terminal.
#pragma once

#include <QString>
#include <optional>

#include "cli/arguments.h"
#include "cli/exit_codes.h"
#include "cli/terminal.h"
#include "core/app_rec.h"
#include "core/status.h"
#include "environment/environment.h"
#include "staging/proj_rec.h"

namespace tovantra::cli {

// The window program, whose settings file the command shares.
inline constexpr const char* kWindowProgram = "toVANTRA";
// The command's own debug log beside the window's DEBUG.LOG, so that the lines of a long export
// do not push the window's out of its newest 500.
inline constexpr const char* kDebugLogName = "tovantra-export.log";

struct CommandContext {
  explicit CommandContext(const Options& options);

  const Options& options;
  Terminal terminal;
  core::StatusChannel status;
  environment::Environment env;
  core::TAppRec app;
  staging::TProjRec header;
  bool stagingAborted = false;
};

// Reads the registry, the settings file and the data path as the window does at start, applies
// the options (--space and the overrides of the settings) and points the session at the space.
// Answers an exit code when the run cannot go on.
std::optional<ExitCode> SetUpRun(CommandContext& context, const QString& executableFile);

// Selects the project titled `title` in the catalogue, as a title on the window program's
// command line does (with the user's details and recent projects); kNotFound, reported, when
// the space holds no such project.
std::optional<ExitCode> ChooseProject(CommandContext& context, const QString& title);

}  // namespace tovantra::cli
