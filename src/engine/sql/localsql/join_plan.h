#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tovantra::engine::localsql {

struct SelectStatement;
struct OutputColumn;
class Scope;

// A select-project-join statement as the engine's own join executor runs it, instead of SQLite.
//
// Accepted shape: a select list of plain columns (with aliases, * and X.*), tables joined by
// INNER JOIN, LEFT OUTER JOIN or a comma, each join made of "column = column" equalities with
// tables before it (a comma join takes them from the WHERE clause), filters that compare a
// column with a constant or a parameter (=, <>, <, <=, >, >=, IS [NOT] NULL), all joined by AND,
// and an ORDER BY of columns; DISTINCT is allowed. No grouping, aggregate, expression,
// OR or NOT. Both sides of an equality hold numbers, or both texts (never blobs), so that "="
// means the same values as in SQLite.
//
// The answer is SQLite's for the same text, row for row and in the same order. Rows that tie on
// the ORDER BY come in the order of the record numbers of the tables in FROM order (a row
// without a record of a left-joined table first); with DISTINCT, ties are ordered by the answer
// columns, left to right. This is the order the translated SQL asks SQLite for (see
// orderByTerms).

// The SQL value class of a constant, as SQLite would hold it.
struct PlanConstant {
  enum class Type { Integer, Real, Text };
  Type type = Type::Integer;
  qint64 integer = 0;
  double real = 0;
  QByteArray text;  // UTF-8
};

enum class PlanCollation { Binary, Ascii, Intl };

struct PlanColumn {
  int table = -1;  // FROM order
  int field = -1;  // table order
  PlanCollation collation = PlanCollation::Binary;
  bool numeric = false;  // the mirror holds numbers in it
};

// The comparison of a filter, with the column always on the left; decided once when the plan is
// made, as the executor tests it for every record it walks.
enum class FilterOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, IsNull, IsNotNull };

// "column op operand": the operand a constant or a parameter (by lower-case name, without the
// colon); none for the null tests. `blankIsEmpty`: the comparison is with '' and a blank counts
// as ''.
struct PlanFilter {
  PlanColumn column;
  FilterOp op = FilterOp::Equal;
  bool isParameter = false;
  QString parameter;
  PlanConstant constant;
  bool blankIsEmpty = false;
};

// One table of the statement in the order the executor joins it. `keys` pair a field of this
// table with a column of a table joined before it; `filters` hold for each record taken (for a
// left join, a record failing them counts as no match).
struct PlanStep {
  int table = -1;  // FROM order
  bool leftOuter = false;
  std::vector<std::pair<int, PlanColumn>> keys;  // this table's field, the earlier column
  std::vector<PlanFilter> filters;
};

struct PlanOrder {
  PlanColumn column;
  bool descending = false;
};

struct JoinPlan {
  int tableCount = 0;
  std::vector<PlanStep> steps;          // the driving table first, then each join
  std::vector<PlanFilter> postFilters;  // filters on a left-joined table, after the joins
  std::vector<PlanColumn> outputs;      // one per answer column
  std::vector<PlanOrder> order;         // ORDER BY
  bool distinct = false;
  bool fromOrder = true;  // steps are in FROM order: their rows come in record-number order
  // For the debug log: "3 tables joined by the engine".
  QString describe() const;
};

// The plan for a statement whose tables, WHERE, ORDER BY and outputs are bound, or null when its
// shape is one the executor does not take (SQLite runs it). `narrowing` holds the extra
// "column = :parameter" terms that the translation adds to the WHERE clause.
struct NarrowingTerm {
  int output = -1;  // the answer column
  QString parameter;
};
std::shared_ptr<const JoinPlan> planJoin(const SelectStatement& statement, const Scope& scope,
                                         const std::vector<OutputColumn>& outputs,
                                         const std::vector<NarrowingTerm>& narrowing);

}  // namespace tovantra::engine::localsql
