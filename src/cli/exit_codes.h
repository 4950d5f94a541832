// The exit codes of tovantra-export, as --help and the README list them. A scheduled job tells
// an empty phase (nothing to hand over today) from a failure by them.
#pragma once

namespace tovantra::cli {

enum ExitCode : int {
  kExported = 0,
  kNothingToExport = 1,  // the phase has no item lines to export; no file written
  kUsageError = 2,
  kNotFound = 3,  // project space, project or phase not found
  kStagingFailed = 4,
  kExportFailed = 5,     // the export run, its file or the export log / settings could not be saved
  kWriteBackFailed = 6,  // the write-back failed, or was not confirmed
};

}  // namespace tovantra::cli
