// The validity-check file (NAME.VAL) of a table family, as far as this engine keeps it: the
// required flags. Everything else such a file can hold is recognised so that callers can refuse
// to rewrite a table whose checks they would lose.
#pragma once

#include "engine/paradox/codepage.h"
#include "engine/types/field_def.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tovantra::engine {

struct ValidityChecks {
  bool present = false;        // the family has a .VAL file
  QString path;                // that file
  QStringList requiredFields;  // names of the fields whose check asks for a value
  QStringList otherChecks;     // fields with a minimum, maximum, default, picture or lookup
  bool referentialIntegrity = false;
  QString unreadable;  // why the file could not be read; empty when it could
};

// Reads the .VAL of the table `dbPath`. A missing file gives `present` false; a damaged or
// unknown layout is reported in `unreadable`, never thrown, since the checks are advisory.
ValidityChecks readValidityChecks(const QString& dbPath, const CodePage& codePage);

// Sets `required` on each field that `checks` names (without regard to case).
void applyRequiredFlags(std::vector<FieldDef>& fields, const ValidityChecks& checks);

// A .VAL file holding the required flags of `schema`, tied to its table by `structureStamp`
// (the .DB header byte 0x2E). Only tables of level 4 and above have this layout; a level-3
// table with required fields raises EngineError(kUnsupported) naming `tableName`.
QByteArray buildValidityFile(const TableSchema& schema, int structureStamp,
                             const QString& tableName);

bool anyRequired(const TableSchema& schema);

}  // namespace tovantra::engine
