#include "join_plan.h"

#include "ast.h"
#include "mirror_schema.h"
#include "result_columns.h"
#include "scope.h"

#include <algorithm>
#include <optional>

namespace tovantra::engine::localsql {
namespace {

// Thrown inside the planner when the statement has a shape the executor does not take.
struct NotPlanned {};

bool isTextField(FieldType type) {
  return type == FieldType::Alpha || type == FieldType::Memo || type == FieldType::FmtMemo;
}

// A column the plan reads. Blobs are only carried into the answer, never compared or sorted.
PlanColumn planColumn(const Expr& e, const Scope& scope, bool compared = true) {
  if (e.kind != Expr::Kind::Column || e.table < 0 || e.field < 0) throw NotPlanned{};
  const FieldType type = scope.field(e).type;
  if (compared && mirrorColumnType(type) == u"BLOB") throw NotPlanned{};
  PlanColumn c{e.table, e.field, PlanCollation::Binary, mirrorColumnIsNumeric(type)};
  if (isTextField(type)) {
    const QString collation = collationForSortOrder(scope.table(e.table).mirror.schema.sortOrder);
    c.collation =
        collation == QLatin1String(kAsciiCollation) ? PlanCollation::Ascii : PlanCollation::Intl;
  }
  return c;
}

std::optional<PlanConstant> numberConstant(const QString& text) {
  bool ok = false;
  PlanConstant c;
  if (!text.contains(u'.') && !text.contains(u'e', Qt::CaseInsensitive)) {
    c.integer = text.toLongLong(&ok);
    if (ok) return c;
  }
  c.type = PlanConstant::Type::Real;
  c.real = text.toDouble(&ok);
  if (ok) return c;
  return std::nullopt;
}

// The constant as the translated SQL writes it beside `column` (see ExprEmitter::operand): a
// date, time or timestamp text in the mirror's form, numbers as numbers. Only constants of the
// column's own class are taken: SQLite would convert the others by its affinity rules.
PlanConstant constantFor(const Expr& e, const PlanColumn& column, FieldType type) {
  std::optional<PlanConstant> c;
  if (e.kind == Expr::Kind::String) {
    const std::optional<QString> mirrored = mirrorTextForLiteral(type, e.text);
    c = PlanConstant{PlanConstant::Type::Text, 0, 0, (mirrored ? *mirrored : e.text).toUtf8()};
  } else if (e.kind == Expr::Kind::Number || e.kind == Expr::Kind::Boolean) {
    c = numberConstant(e.text);
  }
  if (!c || (c->type != PlanConstant::Type::Text) != column.numeric) throw NotPlanned{};
  return *c;
}

std::optional<FilterOp> comparisonOf(const QString& op) {
  if (op == u"=") return FilterOp::Equal;
  if (op == u"<>") return FilterOp::NotEqual;
  if (op == u"<") return FilterOp::Less;
  if (op == u"<=") return FilterOp::LessEqual;
  if (op == u">") return FilterOp::Greater;
  if (op == u">=") return FilterOp::GreaterEqual;
  return std::nullopt;
}

// The same comparison with its two sides swapped ("3 < x" is "x > 3").
FilterOp flipped(FilterOp op) {
  switch (op) {
    case FilterOp::Less:
      return FilterOp::Greater;
    case FilterOp::LessEqual:
      return FilterOp::GreaterEqual;
    case FilterOp::Greater:
      return FilterOp::Less;
    case FilterOp::GreaterEqual:
      return FilterOp::LessEqual;
    default:
      return op;
  }
}

bool isValueOperand(const Expr& e) {
  return e.kind == Expr::Kind::String || e.kind == Expr::Kind::Number ||
         e.kind == Expr::Kind::Boolean || e.kind == Expr::Kind::Parameter;
}

// A condition that holds of one record: "column op constant/parameter" or a null test.
std::optional<PlanFilter> filterOf(const Expr& e, const Scope& scope) {
  if (e.kind == Expr::Kind::IsNull) {
    PlanFilter f;
    f.column = planColumn(*e.args[0], scope);
    f.op = e.negated ? FilterOp::IsNotNull : FilterOp::IsNull;
    return f;
  }
  const std::optional<FilterOp> op =
      e.kind == Expr::Kind::Binary ? comparisonOf(e.text) : std::nullopt;
  if (!op) return std::nullopt;
  int side = 0;
  if (e.args[0]->kind != Expr::Kind::Column) side = 1;
  const Expr& column = *e.args[std::size_t(side)];
  const Expr& other = *e.args[std::size_t(1 - side)];
  if (column.kind != Expr::Kind::Column || !isValueOperand(other)) return std::nullopt;
  PlanFilter f;
  f.column = planColumn(column, scope);
  f.op = side == 0 ? *op : flipped(*op);
  if (other.kind == Expr::Kind::Parameter) {
    if (other.text.isEmpty()) throw NotPlanned{};  // "?" parameters bind by position
    f.isParameter = true;
    f.parameter = other.text.toLower();
    return f;
  }
  f.constant = constantFor(other, f.column, scope.field(column).type);
  if (other.kind == Expr::Kind::String && other.text.isEmpty()) {
    // Written as coalesce(column, '') op '': a blank compares as the empty text.
    if (f.column.numeric) throw NotPlanned{};
    f.blankIsEmpty = true;
  }
  return f;
}

// "column = column" of two tables, both numbers or both texts of one collation class.
bool isColumnEquality(const Expr& e, const Scope& scope) {
  if (e.kind != Expr::Kind::Binary || e.text != u"=") return false;
  const Expr& a = *e.args[0];
  const Expr& b = *e.args[1];
  if (a.kind != Expr::Kind::Column || b.kind != Expr::Kind::Column) return false;
  if (a.table == b.table) throw NotPlanned{};
  const PlanColumn x = planColumn(a, scope), y = planColumn(b, scope);
  if (x.numeric != y.numeric) throw NotPlanned{};
  return true;
}

void conjuncts(const ExprPtr& e, std::vector<const Expr*>& out) {
  if (!e) return;
  if (e->kind == Expr::Kind::Binary && e->text == u"AND") {
    conjuncts(e->args[0], out);
    conjuncts(e->args[1], out);
    return;
  }
  out.push_back(e.get());
}

struct Equality {
  PlanColumn a, b;
};

// The conditions of the statement, sorted by what they constrain.
struct Conditions {
  std::vector<std::vector<PlanFilter>> onFilters;     // ON filters, per table
  std::vector<std::vector<Equality>> onKeys;          // ON equalities, per (later) table
  std::vector<std::vector<PlanFilter>> whereFilters;  // WHERE filters, per table
  std::vector<Equality> whereKeys;                    // WHERE equalities between tables
};

void addOnCondition(const Expr& e, int table, const Scope& scope, Conditions& c) {
  if (isColumnEquality(e, scope)) {
    Equality q{planColumn(*e.args[0], scope), planColumn(*e.args[1], scope)};
    if (q.a.table != table) std::swap(q.a, q.b);
    if (q.a.table != table || q.b.table >= table) throw NotPlanned{};
    c.onKeys[std::size_t(table)].push_back(q);
    return;
  }
  const std::optional<PlanFilter> f = filterOf(e, scope);
  if (!f || f->column.table != table) throw NotPlanned{};
  c.onFilters[std::size_t(table)].push_back(*f);
}

Conditions conditionsOf(const SelectStatement& s, const Scope& scope) {
  const std::size_t n = s.tables.size();
  Conditions c{std::vector<std::vector<PlanFilter>>(n),
               std::vector<std::vector<Equality>>(n),
               std::vector<std::vector<PlanFilter>>(n),
               {}};
  for (std::size_t t = 0; t < n; ++t) {
    const TableItem& item = s.tables[t];
    const bool joined = item.join == JoinKind::Inner || item.join == JoinKind::Left;
    if (t > 0 && !joined && item.join != JoinKind::Comma) throw NotPlanned{};
    if (joined != bool(item.on)) throw NotPlanned{};
    std::vector<const Expr*> terms;
    conjuncts(item.on, terms);
    for (const Expr* e : terms) addOnCondition(*e, int(t), scope, c);
  }
  std::vector<const Expr*> terms;
  conjuncts(s.where, terms);
  for (const Expr* e : terms) {
    if (isColumnEquality(*e, scope)) {
      c.whereKeys.push_back({planColumn(*e->args[0], scope), planColumn(*e->args[1], scope)});
      continue;
    }
    const std::optional<PlanFilter> f = filterOf(*e, scope);
    if (!f) throw NotPlanned{};
    c.whereFilters[std::size_t(f->column.table)].push_back(*f);
  }
  return c;
}

bool anyLeftJoin(const SelectStatement& s) {
  return std::any_of(s.tables.begin(), s.tables.end(),
                     [](const TableItem& t) { return t.join == JoinKind::Left; });
}

// An equality filter on a field the executor can look up directly: the table is worth driving.
bool hasLookupFilter(const std::vector<PlanFilter>& filters) {
  return std::any_of(filters.begin(), filters.end(), [](const PlanFilter& f) {
    return f.op == FilterOp::Equal && !f.blankIsEmpty;
  });
}

// The order of the joins. With a left join the FROM order stands (what may move past an outer
// join is not worth the risk here). With inner joins only, the first table with a lookup filter
// drives, and each next step is the first table in FROM order joined to those before it.
std::vector<int> stepOrder(const SelectStatement& s, const Conditions& c) {
  const int n = int(s.tables.size());
  std::vector<int> order;
  if (anyLeftJoin(s)) {
    for (int t = 0; t < n; ++t) order.push_back(t);
    return order;
  }
  int driver = 0;
  for (int t = 0; t < n; ++t) {
    if (hasLookupFilter(c.whereFilters[std::size_t(t)]) ||
        hasLookupFilter(c.onFilters[std::size_t(t)])) {
      driver = t;
      break;
    }
  }
  std::vector<bool> placed(std::size_t(n), false);
  order.push_back(driver);
  placed[std::size_t(driver)] = true;
  const auto linked = [&](int t) {
    const auto touches = [&](const Equality& q) {
      return (q.a.table == t && placed[std::size_t(q.b.table)]) ||
             (q.b.table == t && placed[std::size_t(q.a.table)]);
    };
    for (const auto& keys : c.onKeys)
      if (std::any_of(keys.begin(), keys.end(), touches)) return true;
    return std::any_of(c.whereKeys.begin(), c.whereKeys.end(), touches);
  };
  while (int(order.size()) < n) {
    int next = -1;
    for (int t = 0; t < n && next < 0; ++t)
      if (!placed[std::size_t(t)] && linked(t)) next = t;
    if (next < 0) throw NotPlanned{};  // a cross product: left to SQLite
    order.push_back(next);
    placed[std::size_t(next)] = true;
  }
  return order;
}

// Builds each step's keys from the equalities whose other side is already joined.
std::vector<PlanStep> stepsOf(const SelectStatement& s, const Conditions& c,
                              const std::vector<int>& order) {
  std::vector<Equality> all = c.whereKeys;
  for (const auto& keys : c.onKeys) all.insert(all.end(), keys.begin(), keys.end());
  std::vector<bool> placed(order.size(), false);
  std::vector<PlanStep> steps;
  for (const int t : order) {
    PlanStep step;
    step.table = t;
    step.leftOuter = s.tables[std::size_t(t)].join == JoinKind::Left;
    step.filters = c.onFilters[std::size_t(t)];
    if (!step.leftOuter) {
      const auto& where = c.whereFilters[std::size_t(t)];
      step.filters.insert(step.filters.end(), where.begin(), where.end());
    }
    for (const Equality& q : all) {
      if (q.a.table == t && placed[std::size_t(q.b.table)]) step.keys.emplace_back(q.a.field, q.b);
      if (q.b.table == t && placed[std::size_t(q.a.table)]) step.keys.emplace_back(q.b.field, q.a);
    }
    if (step.keys.empty() != steps.empty()) throw NotPlanned{};
    placed[std::size_t(t)] = true;
    steps.push_back(std::move(step));
  }
  return steps;
}

// A WHERE equality must join tables in the steps; with a left join every join is its ON clause.
void checkWhereKeys(const SelectStatement& s, const Conditions& c) {
  if (!c.whereKeys.empty() && anyLeftJoin(s)) throw NotPlanned{};
}

// ORDER BY items as the translation binds them: a position, an answer column's name, or a
// column of a table.
const Expr& orderExpression(const OrderItem& item, const std::vector<OutputColumn>& outputs) {
  const Expr& e = *item.expr;
  if (e.kind == Expr::Kind::Number) {
    const int position = e.text.toInt();
    if (position < 1 || position > int(outputs.size())) throw NotPlanned{};
    return *outputs[std::size_t(position - 1)].expr;
  }
  if (e.kind == Expr::Kind::Column && e.qualifier.isEmpty()) {
    if (const OutputColumn* o = findOutput(outputs, e.text)) return *o->expr;
  }
  return e;
}

std::shared_ptr<JoinPlan> buildPlan(const SelectStatement& s, const Scope& scope,
                                    const std::vector<OutputColumn>& outputs,
                                    const std::vector<NarrowingTerm>& narrowing) {
  if (!s.groupBy.empty() || s.having || hasAggregate(outputs) || s.tables.empty())
    throw NotPlanned{};
  auto plan = std::make_shared<JoinPlan>();
  plan->tableCount = int(s.tables.size());
  plan->distinct = s.distinct;
  for (const OutputColumn& o : outputs)
    plan->outputs.push_back(planColumn(*o.expr, scope, s.distinct));
  Conditions c = conditionsOf(s, scope);
  for (const NarrowingTerm& n : narrowing) {
    PlanFilter f;
    f.column = plan->outputs[std::size_t(n.output)];
    f.op = FilterOp::Equal;
    if (!f.column.numeric) throw NotPlanned{};
    f.isParameter = true;
    f.parameter = n.parameter.mid(1).toLower();  // ":tvnarrow1"
    c.whereFilters[std::size_t(f.column.table)].push_back(f);
  }
  checkWhereKeys(s, c);
  const std::vector<int> order = stepOrder(s, c);
  plan->steps = stepsOf(s, c, order);
  for (int t = 0; t < plan->tableCount; ++t) {
    if (order[std::size_t(t)] != t) plan->fromOrder = false;
    if (s.tables[std::size_t(t)].join != JoinKind::Left) continue;
    const auto& where = c.whereFilters[std::size_t(t)];
    plan->postFilters.insert(plan->postFilters.end(), where.begin(), where.end());
  }
  for (const OrderItem& item : s.orderBy)
    plan->order.push_back({planColumn(orderExpression(item, outputs), scope), item.descending});
  // DISTINCT sorted by a column it does not answer keeps rows that SQLite would merge.
  if (s.distinct) {
    for (const PlanOrder& o : plan->order) {
      const auto answered = [&](const PlanColumn& c) {
        return c.table == o.column.table && c.field == o.column.field;
      };
      if (std::none_of(plan->outputs.begin(), plan->outputs.end(), answered)) throw NotPlanned{};
    }
  }
  return plan;
}

}  // namespace

QString JoinPlan::describe() const {
  return QStringLiteral("the engine's join executor (%1 table%2%3)")
      .arg(tableCount)
      .arg(tableCount == 1 ? "" : "s")
      .arg(fromOrder ? "" : ", reordered");
}

std::shared_ptr<const JoinPlan> planJoin(const SelectStatement& statement, const Scope& scope,
                                         const std::vector<OutputColumn>& outputs,
                                         const std::vector<NarrowingTerm>& narrowing) {
  try {
    return buildPlan(statement, scope, outputs, narrowing);
  } catch (const NotPlanned&) {
    return nullptr;
  }
}

}  // namespace tovantra::engine::localsql
