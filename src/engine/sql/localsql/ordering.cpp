#include "ordering.h"

#include "engine/types/engine_error.h"
#include "mirror_schema.h"

namespace tovantra::engine::localsql {
namespace {

// Collects terms, skipping any expression that already sorts.
class TermList {
 public:
  void add(const QString& expression, bool descending) {
    if (seen_.contains(expression)) return;
    seen_ << expression;
    terms_ << (descending ? expression + QStringLiteral(" DESC") : expression);
  }
  const QStringList& terms() const { return terms_; }

 private:
  QStringList seen_;
  QStringList terms_;
};

// Binds one ORDER BY item: a position, an answer-column name, or an expression over the tables.
ExprPtr orderExpression(OrderItem& item, const Scope& scope,
                        const std::vector<OutputColumn>& outputs) {
  const Expr& e = *item.expr;
  if (e.kind == Expr::Kind::Number) {
    bool ok = false;
    const int position = e.text.toInt(&ok);
    if (!ok || position < 1 || position > int(outputs.size())) {
      throw EngineError(QStringLiteral("Invalid ORDER BY position. Token: %1").arg(e.text));
    }
    return outputs[size_t(position - 1)].expr;
  }
  if (e.kind == Expr::Kind::Column && e.qualifier.isEmpty()) {
    if (const OutputColumn* o = findOutput(outputs, e.text)) return o->expr;
  }
  bindExpr(item.expr, scope, &outputs);
  return item.expr;
}

bool hasAggregate(const std::vector<OutputColumn>& outputs) {
  for (const OutputColumn& o : outputs) {
    if (containsAggregate(*o.expr)) return true;
  }
  return false;
}

}  // namespace

QStringList orderByTerms(SelectStatement& statement, const Scope& scope,
                         const std::vector<OutputColumn>& outputs, const ExprEmitter& emitter) {
  TermList terms;
  for (OrderItem& item : statement.orderBy) {
    terms.add(emitter.write(*orderExpression(item, scope, outputs)), item.descending);
  }
  if (!statement.groupBy.empty()) {
    for (const ExprPtr& g : statement.groupBy) terms.add(emitter.write(*g), false);
  } else if (statement.distinct) {
    for (const OutputColumn& o : outputs) terms.add(emitter.write(*o.expr), false);
  } else if (!hasAggregate(outputs)) {
    const QString recno = quoteIdentifier(QString::fromLatin1(kRecordNumberColumn));
    for (const ScopeTable& t : scope.tables()) {
      terms.add(quoteIdentifier(t.sqlName) + u'.' + recno, false);
    }
  }
  return terms.terms();
}

}  // namespace tovantra::engine::localsql
