// The records of a Paradox table as field name -> text, read by a reader other than the engine
// under test where the system has one (pxlib on Linux), so that a comparison does not trust the
// engine that wrote. Blank values read as "<blank>".
#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace tovantra::exporting {

using PxRecord = std::map<std::string, std::string>;

std::vector<PxRecord> readWithPxlib(const QString& path);

}  // namespace tovantra::exporting
