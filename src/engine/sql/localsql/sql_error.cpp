#include "sql_error.h"

#include "engine/types/engine_error.h"

#include <QSet>

namespace tovantra::engine::localsql {

QString describePosition(const QString& sql, int offset) {
  int line = 1;
  int column = 1;
  for (int i = 0; i < offset && i < sql.size(); ++i) {
    if (sql[i] == u'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

void throwAtToken(const QString& sql, const Token& token, const QString& what, int code) {
  const QString shown =
      token.kind == TokenKind::End ? QString() : sql.mid(token.offset, token.length);
  throw EngineError(
      QStringLiteral("%1. Token: %2 (%3)").arg(what, shown, describePosition(sql, token.offset)),
      {code});
}

void throwUnexpected(const QString& sql, const Token& token) {
  if (token.kind == TokenKind::End) {
    throw EngineError(
        QStringLiteral("Unexpected end of SQL text (%1)").arg(describePosition(sql, token.offset)),
        {ErrorCode::kGeneral});
  }
  const bool keyword = token.kind == TokenKind::Identifier && isReservedWord(token.text);
  throwAtToken(sql, token,
               keyword ? QStringLiteral("Invalid use of keyword") : QStringLiteral("Syntax error"),
               ErrorCode::kGeneral);
}

bool isReservedWord(const QString& word) {
  static const QSet<QString> kWords = {
      "ALL",   "AND",    "AS",         "ASC",      "ASCENDING", "BETWEEN", "BY",    "CAST",
      "CROSS", "DESC",   "DESCENDING", "DISTINCT", "ESCAPE",    "EXISTS",  "FALSE", "FOR",
      "FROM",  "FULL",   "GROUP",      "HAVING",   "IN",        "INNER",   "IS",    "JOIN",
      "LEFT",  "LIKE",   "NOT",        "NULL",     "ON",        "OR",      "ORDER", "OUTER",
      "RIGHT", "SELECT", "TRUE",       "UNION",    "WHERE"};
  return kWords.contains(word.toUpper());
}

}  // namespace tovantra::engine::localsql
