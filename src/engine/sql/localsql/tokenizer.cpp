#include "engine/types/engine_error.h"
#include "sql_error.h"
#include "token.h"

namespace tovantra::engine::localsql {

bool Token::isWord(QStringView word) const {
  return kind == TokenKind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
}

namespace {

bool isWordStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool isWordPart(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

class Lexer {
 public:
  explicit Lexer(const QString& sql) : sql_(sql) {}

  std::vector<Token> run() {
    while (true) {
      skipBlanks();
      if (pos_ >= sql_.size()) break;
      tokens_.push_back(next());
    }
    tokens_.push_back(Token{TokenKind::End, QString(), int(sql_.size()), 0});
    return std::move(tokens_);
  }

 private:
  void skipBlanks() {
    while (pos_ < sql_.size() && sql_[pos_].isSpace()) ++pos_;
  }

  Token make(TokenKind kind, QString text, int start) {
    return Token{kind, std::move(text), start, int(pos_ - start)};
  }

  Token next() {
    const int start = int(pos_);
    const QChar c = sql_[pos_];
    if (c == u'"' || c == u'\'') return quoted(c);
    if (isWordStart(c)) {
      while (pos_ < sql_.size() && isWordPart(sql_[pos_])) ++pos_;
      return make(TokenKind::Identifier, sql_.mid(start, pos_ - start), start);
    }
    if (c.isDigit() || (c == u'.' && peekDigit(1))) return number();
    if (c == u':' && pos_ + 1 < sql_.size() && isWordStart(sql_[pos_ + 1])) {
      ++pos_;
      while (pos_ < sql_.size() && isWordPart(sql_[pos_])) ++pos_;
      return make(TokenKind::Parameter, sql_.mid(start + 1, pos_ - start - 1), start);
    }
    return symbol();
  }

  bool peekDigit(int ahead) const {
    return pos_ + ahead < sql_.size() && sql_[pos_ + ahead].isDigit();
  }

  Token quoted(QChar quote) {
    const int start = int(pos_);
    QString text;
    ++pos_;
    while (true) {
      if (pos_ >= sql_.size()) {
        const int shown = int(std::min<qsizetype>(20, sql_.size() - start));
        Token bad{TokenKind::Symbol, sql_.mid(start, shown), start, shown};
        throwAtToken(sql_, bad, QStringLiteral("Unterminated string or name"), ErrorCode::kGeneral);
      }
      if (sql_[pos_] == quote) {
        if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == quote) {
          text += quote;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      text += sql_[pos_++];
    }
    const auto kind = quote == u'"' ? TokenKind::DoubleQuoted : TokenKind::SingleQuoted;
    return make(kind, text, start);
  }

  Token number() {
    const int start = int(pos_);
    while (pos_ < sql_.size() && sql_[pos_].isDigit()) ++pos_;
    if (pos_ < sql_.size() && sql_[pos_] == u'.') {
      ++pos_;
      while (pos_ < sql_.size() && sql_[pos_].isDigit()) ++pos_;
    }
    if (pos_ < sql_.size() && (sql_[pos_] == u'e' || sql_[pos_] == u'E')) {
      qsizetype p = pos_ + 1;
      if (p < sql_.size() && (sql_[p] == u'+' || sql_[p] == u'-')) ++p;
      if (p < sql_.size() && sql_[p].isDigit()) {
        pos_ = p;
        while (pos_ < sql_.size() && sql_[pos_].isDigit()) ++pos_;
      }
    }
    return make(TokenKind::Number, sql_.mid(start, pos_ - start), start);
  }

  Token symbol() {
    const int start = int(pos_);
    static const char* const kTwo[] = {"<=", ">=", "<>", "!=", "||"};
    for (const char* two : kTwo) {
      if (sql_.mid(pos_, 2) == QLatin1String(two)) {
        pos_ += 2;
        return make(TokenKind::Symbol, QString::fromLatin1(two), start);
      }
    }
    const QChar c = sql_[pos_];
    if (QStringLiteral("(),.;*+-/=<>?").contains(c)) {
      ++pos_;
      return make(TokenKind::Symbol, QString(c), start);
    }
    Token bad{TokenKind::Symbol, QString(c), start, 1};
    throwAtToken(sql_, bad, QStringLiteral("Invalid character"), ErrorCode::kGeneral);
  }

  const QString& sql_;
  qsizetype pos_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(const QString& sql) {
  return Lexer(sql).run();
}

}  // namespace tovantra::engine::localsql
