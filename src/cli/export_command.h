// tovantra-export --project TITLE --phase NAME: the project opened (staged) as the window opens
// it, the phase exported as the Export button exports it, then the write-back when asked for
// and confirmed, the export log and the project's phase memory.
#pragma once

#include "cli/command_context.h"

namespace tovantra::cli {

ExitCode ExportPhase(CommandContext& context);

}  // namespace tovantra::cli
