// Deleting a list of files of one folder, read-only ones included.
#pragma once

#include <QString>
#include <QStringList>

#include "core/reporter.h"

namespace tovantra::staging {

// Deletes the named files of `folder`, clearing a read-only flag first. A file whose flag cannot
// be cleared gets the warning "Unable to Delete:\r" + its path and is left; a delete that simply
// fails is passed over. True when no file got the warning.
bool DeleteFileList(const QString& folder, const QStringList& names, core::Reporter& out);

// Names of the files (not folders, hidden ones included) of `folder` that are `baseName`, a dot
// and any extension; the base name is compared without regard to case, as the file system the
// staging tables were made for does.
QStringList StagingFamilyFiles(const QString& folder, const QString& baseName);

}  // namespace tovantra::staging
