#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace tovantra::engine::localsql {

struct Expr;
using ExprPtr = std::shared_ptr<Expr>;

// One node of a parsed expression. The parser fills the syntax; name resolution fills
// `table`/`field` of column references.
struct Expr {
  enum class Kind {
    Column,     // [qualifier.]name
    String,     // string constant (either quote kind, by position)
    Number,     // numeric constant as written
    Boolean,    // TRUE / FALSE (text "1" / "0")
    Null,       // NULL
    Parameter,  // :name (text = name as written) or ? (text empty)
    Unary,      // text "-", "+" or "NOT"; args[0]
    Binary,     // text = operator (AND OR = <> < <= > >= + - * / ||); args[0], args[1]
    IsNull,     // args[0] IS [NOT] NULL
    Like,       // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
    In,         // args[0] [NOT] IN (args[1..])
    Between,    // args[0] [NOT] BETWEEN args[1] AND args[2]
    Function,   // text = upper-case name; args; `star` for COUNT(*); `distinct` inside
    Cast,       // CAST(args[0] AS text)
  };

  Kind kind = Kind::Null;
  QString text;
  std::vector<ExprPtr> args;
  bool negated = false;   // IS NOT NULL, NOT LIKE, NOT IN, NOT BETWEEN
  bool star = false;      // COUNT(*)
  bool distinct = false;  // COUNT(DISTINCT x)
  int offset = 0;         // token offset, for messages

  // Column references: the qualifier as written (empty when none) and whether it was quoted.
  QString qualifier;
  bool qualifierQuoted = false;
  int qualifierOffset = 0;

  // Filled by name resolution.
  int table = -1;
  int field = -1;
};

enum class JoinKind { First, Comma, Inner, Left, Right, Full, Cross };

struct TableItem {
  QString written;  // name as written, quotes removed ("qntv_prd.db", "xlocation.db")
  bool quoted = false;
  QString correlation;  // explicit alias as written; empty when none
  JoinKind join = JoinKind::First;
  ExprPtr on;
  int offset = 0;
};

struct SelectItem {
  enum class Kind { Expression, AllColumns, TableColumns };
  Kind kind = Kind::Expression;
  ExprPtr expr;
  QString alias;      // AS name as written
  QString qualifier;  // for TableColumns (X.*)
  bool qualifierQuoted = false;
  int offset = 0;
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

struct SelectStatement {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<TableItem> tables;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
  std::vector<OrderItem> orderBy;
};

}  // namespace tovantra::engine::localsql
