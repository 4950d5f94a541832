#pragma once

#include "ast.h"
#include "scope.h"
#include "translator.h"

#include <QString>

#include <optional>

namespace tovantra::engine::localsql {

// Writes bound expressions as SQLite text: columns as "corr"."Field" in the table's spelling,
// string constants in single quotes, parameters as lower-case :name, TRUE/FALSE as 1/0.
class ExprEmitter {
 public:
  ExprEmitter(const Scope& scope, const TranslateOptions& options)
      : scope_(scope), options_(options) {}

  QString write(const Expr& e) const;

 private:
  QString wrapped(const Expr& e) const;  // in parentheses unless a single term
  QString comparison(const Expr& e) const;
  QString operand(const Expr& e, const Expr& other) const;
  QString predicate(const Expr& e) const;
  QString function(const Expr& e) const;
  QString cast(const Expr& e) const;
  QString negation(const QString& inner) const;

  const Scope& scope_;
  const TranslateOptions& options_;
};

// Paradox type of an expression's values where it is known (see ResultColumn::type).
std::optional<FieldType> expressionType(const Scope& scope, const Expr& e);

// True when the expression holds SUM, COUNT, MIN, MAX or AVG.
bool containsAggregate(const Expr& e);

// SQL string constant in single quotes, inner quotes doubled.
QString quoteString(const QString& text);

}  // namespace tovantra::engine::localsql
