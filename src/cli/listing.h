// The two lists of tovantra-export, tab-separated on standard output, one line per entry.
#pragma once

#include "cli/command_context.h"

namespace tovantra::cli {

// The projects of the space's catalogue by title: title, folder, last modified.
ExitCode ListProjects(CommandContext& context);

// The phases of the project that the window's selector offers (those with item lines): name,
// description, issue date, end date, "exported" or "not exported" by the project's phase memory.
ExitCode ListPhases(CommandContext& context);

}  // namespace tovantra::cli
