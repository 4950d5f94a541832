#pragma once

#include "space_plan.h"

#include <QString>

namespace tovantra::samplespace {

// Registry key of the estimating application's settings, below HKEY_LOCAL_MACHINE.
inline const QString kApplicationKey =
    QStringLiteral("SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0");

// The application's registry settings for a space at `dataPath`, in the export format of the
// Windows registry editor ("Windows Registry Editor Version 5.00", CRLF line ends): the data path
// and last user, a few labels the users renamed, and per user the recent projects and the other
// project spaces they opened.
QString registryText(const SpacePlan& plan, const QString& dataPath);

// A string value as the registry editor writes it: quoted, with backslashes and quotes escaped.
QString regString(const QString& value);

}  // namespace tovantra::samplespace
