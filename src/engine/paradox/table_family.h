#pragma once

#include <QString>
#include <QStringList>

namespace tovantra::engine {

// A table is a family of files with one base name in one folder: NAME.DB, its blob file NAME.MB,
// primary index NAME.PX, secondary indexes NAME.Xnn/.Ynn/.XGn/.YGn, validity checks NAME.VAL and
// the engine's own index definitions. Names are matched without regard to case, as on Windows.

// Whether `ext` ("db", "X03", "YG1") names a member of a table family.
bool isFamilyExtension(const QString& ext);

// Members a rewrite of the records leaves in place: validity checks, this engine's own index
// definitions and the view settings of the database desktop. The rest describe the records and
// are written anew or removed.
const QStringList& extensionsKeptOnRewrite();

// Full path of the file `base`.`ext` in `folder` whatever the case of either; empty when absent.
QString findFamilyMember(const QString& folder, const QString& base, const QString& ext);

// Path of the .DB file of table `name` ("qntv_prd", "QNTV_PRD.db", "Users.DB") in `folder`.
// Throws EngineError(kFileNotFound) "Table does not exist: NAME in FOLDER" when there is none.
QString resolveTablePath(const QString& folder, const QString& name);

// Table name without extension, as given by the caller ("qntv_prd.db" -> "qntv_prd").
QString tableBaseName(const QString& name);

// Every file of the family of `base` in `folder` (the .DB included), as full paths.
QStringList familyFiles(const QString& folder, const QString& base);

// Secondary index files (.Xnn, .XGn) of the family, sorted by name.
QStringList secondaryIndexFiles(const QString& folder, const QString& base);

// Deletes every file of the family. Throws EngineError(kIoError) naming the first file that could
// not be removed; files removed before it stay removed.
void deleteFamily(const QString& folder, const QString& base);

}  // namespace tovantra::engine
