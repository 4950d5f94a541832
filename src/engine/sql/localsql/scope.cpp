#include "scope.h"

#include "engine/types/engine_error.h"
#include "sql_error.h"

namespace tovantra::engine::localsql {

int findField(const TableSchema& schema, const QString& name) {
  for (size_t i = 0; i < schema.fields.size(); ++i) {
    if (schema.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}

Scope::Scope(const QString& sql, std::vector<ScopeTable> tables)
    : sql_(sql), tables_(std::move(tables)) {
  for (size_t i = 0; i < tables_.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (tables_[i].sqlName.compare(tables_[j].sqlName, Qt::CaseInsensitive) == 0) {
        fail(QStringLiteral("Duplicate table correlation name"), tables_[i].sqlName, -1,
             ErrorCode::kGeneral);
      }
    }
  }
}

void Scope::fail(const QString& what, const QString& token, int offset, int code) const {
  if (offset < 0) throw EngineError(QStringLiteral("%1. Token: %2").arg(what, token), {code});
  throwAtToken(sql_, Token{TokenKind::Identifier, token, offset, int(token.size())}, what, code);
}

int Scope::tableForQualifier(const QString& qualifier, int offset) const {
  const QString base = tableBaseName(qualifier);
  auto namesTable = [&](const ScopeTable& t) {
    return t.written.compare(qualifier, Qt::CaseInsensitive) == 0 ||
           t.baseName.compare(base, Qt::CaseInsensitive) == 0;
  };
  // Correlation names, explicit or implicit (an unaliased table's own name), come first; the
  // name of a table that has an alias is the fallback BDE also accepts.
  for (const bool explicitAliasPass : {false, true}) {
    int found = -1;
    for (size_t i = 0; i < tables_.size(); ++i) {
      const ScopeTable& t = tables_[i];
      const bool match = explicitAliasPass
                             ? !t.correlation.isEmpty() && namesTable(t)
                             : t.sqlName.compare(qualifier, Qt::CaseInsensitive) == 0 ||
                                   (t.correlation.isEmpty() && namesTable(t));
      if (!match) continue;
      if (found >= 0) {
        fail(QStringLiteral("Ambiguous table name"), qualifier, offset, ErrorCode::kGeneral);
      }
      found = int(i);
    }
    if (found >= 0) return found;
  }
  fail(QStringLiteral("Unknown table or correlation name"), qualifier, offset, ErrorCode::kGeneral);
}

bool Scope::bindColumn(Expr& column, bool allowMissing) const {
  if (!column.qualifier.isEmpty()) {
    const int t = tableForQualifier(column.qualifier, column.qualifierOffset);
    const int f = findField(tables_[size_t(t)].mirror.schema, column.text);
    if (f < 0) {
      fail(QStringLiteral("Unknown column"), column.qualifier + u'.' + column.text,
           column.qualifierOffset, ErrorCode::kFieldNotFound);
    }
    column.table = t;
    column.field = f;
    return true;
  }
  int table = -1;
  int field = -1;
  for (size_t i = 0; i < tables_.size(); ++i) {
    const int f = findField(tables_[i].mirror.schema, column.text);
    if (f < 0) continue;
    if (table >= 0) {
      fail(QStringLiteral("Ambiguous column name"), column.text, column.offset,
           ErrorCode::kGeneral);
    }
    table = int(i);
    field = f;
  }
  if (table < 0) {
    if (allowMissing) return false;
    fail(QStringLiteral("Unknown column"), column.text, column.offset, ErrorCode::kFieldNotFound);
  }
  column.table = table;
  column.field = field;
  return true;
}

const FieldDef& Scope::field(const Expr& column) const {
  return table(column.table).mirror.schema.fields[size_t(column.field)];
}

}  // namespace tovantra::engine::localsql
