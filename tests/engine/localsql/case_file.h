#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace tovantra::engine::localsql::test {

// One block of a case file. Blocks are separated by blank lines; "#" starts a comment line.
//
//   table <name> [ascii|intl]      a mirror: next line "Field:Type[:size]|...", then rows
//   query <title>                  optional "param Name=value" lines, the Local SQL lines,
//                                  "----", the expected header line and rows in order
//   error <title>                  the Local SQL lines, "----", text the error must contain
//                                  (required: any message contains the empty text)
struct CaseBlock {
  enum class Kind { Table, Query, Error };
  Kind kind = Kind::Table;
  QString title;      // table name for Table blocks
  QString sortOrder;  // Table blocks
  QString fields;     // Table blocks
  QStringList rows;   // Table rows, or expected lines
  QString sql;        // Query and Error blocks: lines joined with "\n"
  std::map<QString, QVariant> params;
  int line = 0;  // first line of the block in the file
};

// Reads a case file; throws std::runtime_error naming the line on a malformed block.
std::vector<CaseBlock> readCaseFile(const QString& path);

}  // namespace tovantra::engine::localsql::test
