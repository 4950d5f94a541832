#pragma once

#include "ast.h"
#include "emitter.h"
#include "result_columns.h"
#include "scope.h"

#include <QStringList>

namespace tovantra::engine::localsql {

// The ORDER BY terms of the translated statement, binding the statement's ORDER BY items on
// the way (an answer-column name or a 1-based position first, then table columns). BDE's answer
// order is reproduced and made total:
// - GROUP BY without ORDER BY sorts by the grouping columns in their order (Local SQL groups by
//   sorting); with ORDER BY the remaining grouping columns break ties;
// - DISTINCT sorts ties (or, without ORDER BY, everything) by the answer columns in order;
// - otherwise ties fall back on the record numbers of the tables in FROM order, leaving out a
//   table joined by its whole primary key to columns of tables before it (its record follows
//   from theirs), so that a join of a main table with its look-ups sorts by the main table alone.
// A lone aggregate row (aggregates without GROUP BY) gets no order. Text columns sort by their
// declared collation; every term is qualified so that an answer alias cannot capture it.
QStringList orderByTerms(SelectStatement& statement, const Scope& scope,
                         const std::vector<OutputColumn>& outputs, const ExprEmitter& emitter);

}  // namespace tovantra::engine::localsql
