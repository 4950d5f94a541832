#pragma once

#include "ast.h"
#include "token.h"

#include <QString>

#include <vector>

namespace tovantra::engine::localsql {

// Parses one Local SQL SELECT statement (an optional trailing ";" allowed). `tokens` come from
// tokenize(sql); `sql` is used only for error messages. Quoted tokens are classified by
// position: in a table slot a table, before "." a qualifier, after "qualifier." a column,
// anywhere else a string constant. Throws EngineError on a syntax error or an unsupported
// construct (sub-queries, UNION).
SelectStatement parseSelect(const QString& sql, const std::vector<Token>& tokens);

}  // namespace tovantra::engine::localsql
