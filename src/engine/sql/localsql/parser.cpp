#include "parser.h"

#include "engine/types/engine_error.h"
#include "sql_error.h"

#include <QStringList>

namespace tovantra::engine::localsql {
namespace {

ExprPtr node(Expr::Kind kind, QString text, int offset) {
  auto e = std::make_shared<Expr>();
  e->kind = kind;
  e->text = std::move(text);
  e->offset = offset;
  return e;
}

class Parser {
 public:
  Parser(const QString& sql, const std::vector<Token>& tokens) : sql_(sql), t_(tokens) {}

  SelectStatement statement() {
    SelectStatement s;
    expectWord(u"SELECT");
    if (acceptWord(u"DISTINCT")) {
      s.distinct = true;
    } else {
      acceptWord(u"ALL");
    }
    s.items = selectList();
    expectWord(u"FROM");
    s.tables = fromList();
    if (acceptWord(u"WHERE")) s.where = expression();
    if (acceptWord(u"GROUP")) {
      expectWord(u"BY");
      s.groupBy = expressionList();
    }
    if (acceptWord(u"HAVING")) s.having = expression();
    if (acceptWord(u"ORDER")) {
      expectWord(u"BY");
      s.orderBy = orderList();
    }
    acceptSymbol(u";");
    if (peek().isWord(u"UNION")) unsupported(peek(), QStringLiteral("UNION"));
    if (peek().kind != TokenKind::End) throwUnexpected(sql_, peek());
    return s;
  }

 private:
  // ---- token helpers
  const Token& peek(int ahead = 0) const {
    const size_t i = std::min(pos_ + size_t(ahead), t_.size() - 1);
    return t_[i];
  }
  const Token& take() {
    const Token& t = t_[pos_];
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  bool acceptWord(QStringView w) {
    if (!peek().isWord(w)) return false;
    take();
    return true;
  }
  bool acceptSymbol(QStringView s) {
    if (!peek().isSymbol(s)) return false;
    take();
    return true;
  }
  void expectWord(QStringView w) {
    if (!acceptWord(w)) throwUnexpected(sql_, peek());
  }
  void expectSymbol(QStringView s) {
    if (!acceptSymbol(s)) throwUnexpected(sql_, peek());
  }
  [[noreturn]] void unsupported(const Token& t, const QString& what) {
    throwAtToken(sql_, t, QStringLiteral("Capability not supported: %1").arg(what),
                 ErrorCode::kUnsupported);
  }
  // A bare word usable as a name (not reserved).
  bool peekName(int ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Identifier && !isReservedWord(t.text);
  }

  // ---- select list
  std::vector<SelectItem> selectList() {
    std::vector<SelectItem> items;
    do items.push_back(selectItem());
    while (acceptSymbol(u","));
    return items;
  }

  SelectItem selectItem() {
    SelectItem item;
    item.offset = peek().offset;
    if (acceptSymbol(u"*")) {
      item.kind = SelectItem::Kind::AllColumns;
      return item;
    }
    const Token& first = peek();
    const bool qualifierLike = first.kind == TokenKind::Identifier || first.isQuoted();
    if (qualifierLike && peek(1).isSymbol(u".") && peek(2).isSymbol(u"*")) {
      item.kind = SelectItem::Kind::TableColumns;
      item.qualifier = first.text;
      item.qualifierQuoted = first.isQuoted();
      take(), take(), take();
      return item;
    }
    item.expr = expression();
    item.alias = optionalAlias();
    return item;
  }

  QString optionalAlias() {
    if (acceptWord(u"AS")) {
      const Token& t = take();
      if (t.kind == TokenKind::Identifier || t.isQuoted()) return t.text;
      throwUnexpected(sql_, t);
    }
    if (peekName() || peek().kind == TokenKind::DoubleQuoted) return take().text;
    return QString();
  }

  // ---- FROM
  std::vector<TableItem> fromList() {
    std::vector<TableItem> tables;
    tables.push_back(tableItem(JoinKind::First));
    while (true) {
      const JoinKind kind = joinKeyword();
      if (kind == JoinKind::First) break;
      TableItem item = tableItem(kind);
      if (kind != JoinKind::Comma && kind != JoinKind::Cross) {
        expectWord(u"ON");
        item.on = expression();
      }
      tables.push_back(std::move(item));
    }
    return tables;
  }

  // Reads the words that introduce the next table; First when no further table follows.
  JoinKind joinKeyword() {
    if (acceptSymbol(u",")) return JoinKind::Comma;
    JoinKind kind = JoinKind::First;
    if (acceptWord(u"INNER")) {
      kind = JoinKind::Inner;
    } else if (acceptWord(u"LEFT")) {
      kind = JoinKind::Left;
    } else if (acceptWord(u"RIGHT")) {
      kind = JoinKind::Right;
    } else if (acceptWord(u"FULL")) {
      kind = JoinKind::Full;
    } else if (acceptWord(u"CROSS")) {
      kind = JoinKind::Cross;
    }
    if (kind == JoinKind::Left || kind == JoinKind::Right || kind == JoinKind::Full) {
      acceptWord(u"OUTER");
    }
    if (kind == JoinKind::First && !peek().isWord(u"JOIN")) return JoinKind::First;
    expectWord(u"JOIN");
    return kind == JoinKind::First ? JoinKind::Inner : kind;
  }

  TableItem tableItem(JoinKind join) {
    TableItem item;
    item.join = join;
    const Token& t = peek();
    item.offset = t.offset;
    if (t.isSymbol(u"(")) unsupported(t, QStringLiteral("nested table expressions"));
    if (t.isQuoted()) {
      item.written = take().text;
      item.quoted = true;
    } else if (peekName()) {
      item.written = take().text;
      // An unquoted file name such as xlocation.db reads as name "." extension.
      if (peek().isSymbol(u".") && peek(1).kind == TokenKind::Identifier) {
        take();
        item.written += u'.' + take().text;
      }
    } else {
      throwUnexpected(sql_, t);
    }
    if (acceptWord(u"AS")) {
      const Token& a = take();
      if (a.kind != TokenKind::Identifier && !a.isQuoted()) throwUnexpected(sql_, a);
      item.correlation = a.text;
    } else if (peekName()) {
      item.correlation = take().text;
    }
    return item;
  }

  // ---- ORDER BY
  std::vector<OrderItem> orderList() {
    std::vector<OrderItem> items;
    do {
      OrderItem item;
      item.expr = expression();
      if (acceptWord(u"DESC") || acceptWord(u"DESCENDING")) {
        item.descending = true;
      } else if (!acceptWord(u"ASC")) {
        acceptWord(u"ASCENDING");
      }
      items.push_back(std::move(item));
    } while (acceptSymbol(u","));
    return items;
  }

  std::vector<ExprPtr> expressionList() {
    std::vector<ExprPtr> list;
    do list.push_back(expression());
    while (acceptSymbol(u","));
    return list;
  }

  // ---- expressions, lowest precedence first
  // Nesting is bounded so that a hostile text cannot exhaust the stack.
  ExprPtr expression() {
    if (++depth_ > kMaxDepth) unsupported(peek(), QStringLiteral("expressions nested this deep"));
    ExprPtr e = orExpr();
    --depth_;
    return e;
  }

  ExprPtr orExpr() {
    ExprPtr left = andExpr();
    while (peek().isWord(u"OR")) {
      const int at = take().offset;
      left = binary(QStringLiteral("OR"), left, andExpr(), at);
    }
    return left;
  }

  ExprPtr andExpr() {
    ExprPtr left = notExpr();
    while (peek().isWord(u"AND")) {
      const int at = take().offset;
      left = binary(QStringLiteral("AND"), left, notExpr(), at);
    }
    return left;
  }

  ExprPtr notExpr() {
    if (peek().isWord(u"NOT")) {
      ExprPtr e = node(Expr::Kind::Unary, QStringLiteral("NOT"), take().offset);
      e->args.push_back(expressionAt(&Parser::notExpr));
      return e;
    }
    return predicate();
  }

  // Runs one level of a self-recursive rule under the nesting bound.
  ExprPtr expressionAt(ExprPtr (Parser::*rule)()) {
    if (++depth_ > kMaxDepth) unsupported(peek(), QStringLiteral("expressions nested this deep"));
    ExprPtr e = (this->*rule)();
    --depth_;
    return e;
  }

  static ExprPtr binary(QString op, ExprPtr a, ExprPtr b, int offset) {
    ExprPtr e = node(Expr::Kind::Binary, std::move(op), offset);
    e->args = {std::move(a), std::move(b)};
    return e;
  }

  ExprPtr predicate() {
    ExprPtr left = additive();
    const Token& t = peek();
    static const QStringView kCompare[] = {u"=", u"<>", u"!=", u"<", u"<=", u">", u">="};
    for (QStringView op : kCompare) {
      if (t.isSymbol(op)) {
        take();
        const QString norm = op == u"!=" ? QStringLiteral("<>") : op.toString();
        return binary(norm, left, additive(), t.offset);
      }
    }
    if (t.isWord(u"IS")) {
      ExprPtr e = node(Expr::Kind::IsNull, QString(), take().offset);
      e->negated = acceptWord(u"NOT");
      expectWord(u"NULL");
      e->args.push_back(left);
      return e;
    }
    const bool negated = t.isWord(u"NOT") && (peek(1).isWord(u"LIKE") || peek(1).isWord(u"IN") ||
                                              peek(1).isWord(u"BETWEEN"));
    if (negated) take();
    if (peek().isWord(u"LIKE")) return like(left, negated);
    if (peek().isWord(u"IN")) return inList(left, negated);
    if (peek().isWord(u"BETWEEN")) return between(left, negated);
    return left;
  }

  ExprPtr like(ExprPtr left, bool negated) {
    ExprPtr e = node(Expr::Kind::Like, QString(), take().offset);
    e->negated = negated;
    e->args = {left, additive()};
    if (acceptWord(u"ESCAPE")) e->args.push_back(additive());
    return e;
  }

  ExprPtr inList(ExprPtr left, bool negated) {
    ExprPtr e = node(Expr::Kind::In, QString(), take().offset);
    e->negated = negated;
    expectSymbol(u"(");
    if (peek().isWord(u"SELECT")) unsupported(peek(), QStringLiteral("sub-queries"));
    e->args.push_back(left);
    for (ExprPtr& item : expressionList()) e->args.push_back(std::move(item));
    expectSymbol(u")");
    return e;
  }

  ExprPtr between(ExprPtr left, bool negated) {
    ExprPtr e = node(Expr::Kind::Between, QString(), take().offset);
    e->negated = negated;
    ExprPtr low = additive();
    expectWord(u"AND");
    e->args = {left, low, additive()};
    return e;
  }

  ExprPtr additive() {
    ExprPtr left = multiplicative();
    while (peek().isSymbol(u"+") || peek().isSymbol(u"-") || peek().isSymbol(u"||")) {
      const Token& op = take();
      left = binary(op.text, left, multiplicative(), op.offset);
    }
    return left;
  }

  ExprPtr multiplicative() {
    ExprPtr left = unary();
    while (peek().isSymbol(u"*") || peek().isSymbol(u"/")) {
      const Token& op = take();
      left = binary(op.text, left, unary(), op.offset);
    }
    return left;
  }

  ExprPtr unary() {
    if (peek().isSymbol(u"-") || peek().isSymbol(u"+")) {
      const Token& op = take();
      ExprPtr e = node(Expr::Kind::Unary, op.text, op.offset);
      e->args.push_back(expressionAt(&Parser::unary));
      return e;
    }
    return primary();
  }

  ExprPtr primary() {
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::Number:
        return node(Expr::Kind::Number, take().text, t.offset);
      case TokenKind::Parameter:
        return node(Expr::Kind::Parameter, take().text, t.offset);
      case TokenKind::SingleQuoted:
      case TokenKind::DoubleQuoted:
        if (peek(1).isSymbol(u".")) return qualifiedColumn();
        return node(Expr::Kind::String, take().text, t.offset);
      case TokenKind::Identifier:
        return wordPrimary();
      case TokenKind::Symbol:
        if (t.isSymbol(u"?")) return node(Expr::Kind::Parameter, QString(), take().offset);
        if (t.isSymbol(u"(")) return parenthesized();
        break;
      case TokenKind::End:
        break;
    }
    throwUnexpected(sql_, t);
  }

  ExprPtr parenthesized() {
    take();
    if (peek().isWord(u"SELECT")) unsupported(peek(), QStringLiteral("sub-queries"));
    ExprPtr e = expression();
    expectSymbol(u")");
    return e;
  }

  ExprPtr wordPrimary() {
    const Token& t = peek();
    if (t.isWord(u"NULL")) return node(Expr::Kind::Null, take().text, t.offset);
    if (t.isWord(u"TRUE"))
      return node(Expr::Kind::Boolean, (take(), QStringLiteral("1")), t.offset);
    if (t.isWord(u"FALSE"))
      return node(Expr::Kind::Boolean, (take(), QStringLiteral("0")), t.offset);
    if (t.isWord(u"CAST")) return cast();
    if (t.isWord(u"EXISTS")) unsupported(t, QStringLiteral("sub-queries"));
    if (peek(1).isSymbol(u"(")) return functionCall();
    if (isReservedWord(t.text)) throwUnexpected(sql_, t);
    if (peek(1).isSymbol(u".")) return qualifiedColumn();
    return node(Expr::Kind::Column, take().text, t.offset);
  }

  ExprPtr qualifiedColumn() {
    const Token& q = take();
    take();  // "."
    const Token& c = take();
    if (c.kind != TokenKind::Identifier && !c.isQuoted()) throwUnexpected(sql_, c);
    ExprPtr e = node(Expr::Kind::Column, c.text, c.offset);
    e->qualifier = q.text;
    e->qualifierQuoted = q.isQuoted();
    e->qualifierOffset = q.offset;
    return e;
  }

  ExprPtr cast() {
    const int at = take().offset;
    expectSymbol(u"(");
    ExprPtr e = node(Expr::Kind::Cast, QString(), at);
    e->args.push_back(expression());
    expectWord(u"AS");
    const Token& type = take();
    if (type.kind != TokenKind::Identifier) throwUnexpected(sql_, type);
    e->text = type.text.toUpper();
    if (acceptSymbol(u"(")) {  // CHAR(20), NUMERIC(10,2): the size plays no part in SQLite
      while (!peek().isSymbol(u")") && peek().kind != TokenKind::End) take();
      expectSymbol(u")");
    }
    expectSymbol(u")");
    return e;
  }

  ExprPtr functionCall();

  const QString& sql_;
  const std::vector<Token>& t_;
  size_t pos_ = 0;
  int depth_ = 0;
  static constexpr int kMaxDepth = 200;
};

ExprPtr Parser::functionCall() {
  const Token& name = take();
  const QString upper = name.text.toUpper();
  static const QStringList kKnown = {"SUM",   "COUNT", "MIN",  "MAX",      "AVG",
                                     "UPPER", "LOWER", "TRIM", "SUBSTRING"};
  if (!kKnown.contains(upper)) unsupported(name, QStringLiteral("function %1").arg(name.text));
  ExprPtr e = node(Expr::Kind::Function, upper, name.offset);
  expectSymbol(u"(");
  if (upper == u"COUNT" && acceptSymbol(u"*")) {
    e->star = true;
  } else {
    e->distinct = acceptWord(u"DISTINCT");
    e->args.push_back(expression());
    if (upper == u"SUBSTRING" && acceptWord(u"FROM")) {
      e->args.push_back(expression());
      if (acceptWord(u"FOR")) e->args.push_back(expression());
    }
  }
  expectSymbol(u")");
  return e;
}

}  // namespace

SelectStatement parseSelect(const QString& sql, const std::vector<Token>& tokens) {
  return Parser(sql, tokens).statement();
}

}  // namespace tovantra::engine::localsql
