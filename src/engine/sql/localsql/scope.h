#pragma once

#include "ast.h"
#include "translator.h"

#include <QString>

#include <vector>

namespace tovantra::engine::localsql {

// One table of a statement's FROM list, resolved to its mirror.
struct ScopeTable {
  QString written;      // as written, quotes removed
  QString correlation;  // explicit correlation name; empty when none
  QString sqlName;      // name the SQLite text uses for it: the correlation, else the base name
  QString baseName;     // tableBaseName(written)
  MirrorTable mirror;
};

// The tables visible to one SELECT and the rules that bind qualifiers and column names to them.
class Scope {
 public:
  // Throws EngineError when two tables would share one correlation name.
  Scope(const QString& sql, std::vector<ScopeTable> tables);

  const std::vector<ScopeTable>& tables() const { return tables_; }
  const ScopeTable& table(int index) const { return tables_[size_t(index)]; }

  // The table a qualifier names: a correlation name first; else a table name as written or its
  // base name (so "xQvCosts.GrpType" reaches the table even when it has the alias M). Throws
  // EngineError when nothing or more than one table matches.
  int tableForQualifier(const QString& qualifier, int offset) const;

  // Binds a column reference (sets table/field). An unqualified name must belong to exactly one
  // table. Returns false, without throwing, only when `allowMissing` and the name is
  // unqualified and found nowhere; throws EngineError otherwise.
  bool bindColumn(Expr& column, bool allowMissing = false) const;

  const FieldDef& field(const Expr& column) const;

 private:
  [[noreturn]] void fail(const QString& what, const QString& token, int offset, int code) const;

  QString sql_;
  std::vector<ScopeTable> tables_;
};

// Index of the field named `name` without regard to case; -1 when absent.
int findField(const TableSchema& schema, const QString& name);

}  // namespace tovantra::engine::localsql
