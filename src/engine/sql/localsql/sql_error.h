#pragma once

#include "token.h"

#include <QString>

namespace tovantra::engine::localsql {

// "line L, column C" of a character offset in the SQL text, both counted from 1.
QString describePosition(const QString& sql, int offset);

// Throws EngineError "<what>. Token: <token> (line L, column C)" with the given code.
[[noreturn]] void throwAtToken(const QString& sql, const Token& token, const QString& what,
                               int code);

// Throws the syntax error for an unexpected token: "Invalid use of keyword" when the token is
// a reserved word, "Unexpected end of SQL text" at the end, "Syntax error" otherwise.
[[noreturn]] void throwUnexpected(const QString& sql, const Token& token);

// True for the words Local SQL reserves (they never serve as names or aliases unquoted).
bool isReservedWord(const QString& word);

}  // namespace tovantra::engine::localsql
