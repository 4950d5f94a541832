// The export log: the "Log" tab's lines, kept in "ToVT.log" beside the settings file.
#pragma once

#include <QStringList>
#include <optional>

#include "core/app_rec.h"

namespace tovantra::core {

inline constexpr const char* kExportLogFileName = "ToVT.log";

QString ExportLogPath(const TAppRec& app);

// The saved lines when SaveLog is on and the file exists, else nothing. A file that exists but
// cannot be read raises std::runtime_error.
std::optional<QStringList> LoadExportLog(const TAppRec& app);

// Replaces the file by the lines; raises platform::WriteError on failure.
void SaveExportLog(const TAppRec& app, const QStringList& lines);

// Forgets the exported phases, writes an empty "ToVT.log" whatever SaveLog is, and renews an
// existing settings file (which drops every project's phase memory). The caller empties the
// memo first. Raises platform::WriteError when a file cannot be written.
void ClearLog(TAppRec& app, const ProjectRef& project);

}  // namespace tovantra::core
