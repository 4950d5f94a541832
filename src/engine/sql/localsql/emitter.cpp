#include "emitter.h"

#include "mirror_schema.h"

namespace tovantra::engine::localsql {
namespace {

bool isAggregateName(const QString& name) {
  return name == u"SUM" || name == u"COUNT" || name == u"MIN" || name == u"MAX" || name == u"AVG";
}

bool isComparison(const QString& op) {
  return op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=";
}

bool isTerm(const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::Column:
    case Expr::Kind::String:
    case Expr::Kind::Number:
    case Expr::Kind::Boolean:
    case Expr::Kind::Null:
    case Expr::Kind::Parameter:
    case Expr::Kind::Function:
    case Expr::Kind::Cast:
      return true;
    default:
      return false;
  }
}

bool sumsAsInteger(FieldType t) {
  return t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc ||
         t == FieldType::Logical;
}

}  // namespace

QString quoteString(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("''"));
  return u'\'' + quoted + u'\'';
}

bool containsAggregate(const Expr& e) {
  if (e.kind == Expr::Kind::Function && isAggregateName(e.text)) return true;
  for (const ExprPtr& a : e.args) {
    if (containsAggregate(*a)) return true;
  }
  return false;
}

std::optional<FieldType> expressionType(const Scope& scope, const Expr& e) {
  if (e.kind == Expr::Kind::Column) return scope.field(e).type;
  if (e.kind != Expr::Kind::Function) return std::nullopt;
  if (e.text == u"SUM" || e.text == u"AVG") return FieldType::Number;
  if (e.text == u"COUNT") return FieldType::Long;
  if (e.text == u"MIN" || e.text == u"MAX") return expressionType(scope, *e.args[0]);
  return std::nullopt;
}

QString ExprEmitter::wrapped(const Expr& e) const {
  return isTerm(e) ? write(e) : u'(' + write(e) + u')';
}

// Local SQL runs over Paradox, where a blank counts as "not true" in comparisons; wrapping
// the negated condition keeps NOT (x = 1) true for a blank x when that rule is on.
QString ExprEmitter::negation(const QString& inner) const {
  if (options_.blankComparisonIsFalse) return QStringLiteral("NOT coalesce(%1, 0)").arg(inner);
  return QStringLiteral("NOT (%1)").arg(inner);
}

QString ExprEmitter::write(const Expr& e) const {
  switch (e.kind) {
    case Expr::Kind::Column:
      return quoteIdentifier(scope_.table(e.table).sqlName) + u'.' +
             quoteIdentifier(scope_.field(e).name);
    case Expr::Kind::String:
      return quoteString(e.text);
    case Expr::Kind::Number:
    case Expr::Kind::Boolean:
      return e.text;
    case Expr::Kind::Null:
      return QStringLiteral("NULL");
    case Expr::Kind::Parameter:
      return e.text.isEmpty() ? QStringLiteral("?") : u':' + e.text.toLower();
    case Expr::Kind::Unary:
      if (e.text == u"NOT") return negation(write(*e.args[0]));
      return e.text + wrapped(*e.args[0]);
    case Expr::Kind::Binary:
      if (isComparison(e.text)) return comparison(e);
      return wrapped(*e.args[0]) + u' ' + e.text + u' ' + wrapped(*e.args[1]);
    case Expr::Kind::IsNull:
      return wrapped(*e.args[0]) +
             (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    case Expr::Kind::Like:
    case Expr::Kind::In:
    case Expr::Kind::Between: {
      const QString positive = predicate(e);
      return e.negated ? negation(positive) : positive;
    }
    case Expr::Kind::Function:
      return function(e);
    case Expr::Kind::Cast:
      return cast(e);
  }
  return QString();
}

// A Paradox alpha field cannot hold an empty string: blank and '' are one state, stored as
// NULL in the mirror. Comparing with '' therefore compares the blank as ''.
QString ExprEmitter::operand(const Expr& e, const Expr& other) const {
  if (other.kind == Expr::Kind::String && other.text.isEmpty() && e.kind != Expr::Kind::String) {
    return QStringLiteral("coalesce(%1, '')").arg(write(e));
  }
  if (e.kind == Expr::Kind::String && other.kind == Expr::Kind::Column) {
    if (auto text = mirrorTextForLiteral(scope_.field(other).type, e.text)) {
      return quoteString(*text);
    }
  }
  return wrapped(e);
}

QString ExprEmitter::comparison(const Expr& e) const {
  const Expr& a = *e.args[0];
  const Expr& b = *e.args[1];
  return operand(a, b) + u' ' + e.text + u' ' + operand(b, a);
}

QString ExprEmitter::predicate(const Expr& e) const {
  const Expr& subject = *e.args[0];
  const QString left = wrapped(subject);
  if (e.kind == Expr::Kind::Like) {
    QString s = left + QStringLiteral(" LIKE ") + operand(*e.args[1], subject);
    if (e.args.size() > 2) s += QStringLiteral(" ESCAPE ") + wrapped(*e.args[2]);
    return s;
  }
  if (e.kind == Expr::Kind::Between) {
    return left + QStringLiteral(" BETWEEN ") + operand(*e.args[1], subject) +
           QStringLiteral(" AND ") + operand(*e.args[2], subject);
  }
  QStringList items;
  for (size_t i = 1; i < e.args.size(); ++i) items << operand(*e.args[i], subject);
  return left + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) + u')';
}

QString ExprEmitter::function(const Expr& e) const {
  if (e.star) return QStringLiteral("count(*)");
  QStringList args;
  for (const ExprPtr& a : e.args) args << write(*a);
  const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
  QString name = e.text.toLower();
  if (name == u"substring") name = QStringLiteral("substr");
  const QString call = name + u'(' + distinct + args.join(QStringLiteral(", ")) + u')';
  // Local SQL answers SUM and AVG as floating-point fields; SQLite would sum integers as
  // integers.
  if (e.text == u"SUM") {
    const auto t = expressionType(scope_, *e.args[0]);
    if (!t || sumsAsInteger(*t)) return QStringLiteral("CAST(%1 AS REAL)").arg(call);
  }
  return call;
}

QString ExprEmitter::cast(const Expr& e) const {
  const Expr& arg = *e.args[0];
  const QString& type = e.text;
  if (type == u"DATE" || type == u"TIME" || type == u"TIMESTAMP") {
    const FieldType ft = type == u"DATE"   ? FieldType::Date
                         : type == u"TIME" ? FieldType::Time
                                           : FieldType::Timestamp;
    if (arg.kind == Expr::Kind::String) {
      if (auto text = mirrorTextForLiteral(ft, arg.text)) return quoteString(*text);
    }
    return write(arg);
  }
  QString target = QStringLiteral("TEXT");
  if (type.contains(QStringLiteral("INT")) || type == u"BOOLEAN") {
    target = QStringLiteral("INTEGER");
  } else if (type == u"FLOAT" || type == u"NUMERIC" || type == u"DECIMAL" || type == u"DOUBLE" ||
             type == u"MONEY" || type == u"REAL") {
    target = QStringLiteral("REAL");
  }
  return QStringLiteral("CAST(%1 AS %2)").arg(write(arg), target);
}

}  // namespace tovantra::engine::localsql
