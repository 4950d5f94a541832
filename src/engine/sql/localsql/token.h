#pragma once

#include <QString>

#include <vector>

namespace tovantra::engine::localsql {

enum class TokenKind {
  Identifier,    // bare word: keyword, table, column, correlation name or function
  DoubleQuoted,  // "..." : table name, qualifier, column or string constant, by position
  SingleQuoted,  // '...' : likewise
  Number,
  Parameter,  // :Name (text holds the name without the colon)
  Symbol,     // ( ) , . ; * + - / = < > <= >= <> != || ?
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  QString text;    // quoted tokens: the content with doubled quotes undone
  int offset = 0;  // position of the first character in the SQL text
  int length = 0;  // characters in the SQL text, quotes included

  bool isSymbol(QStringView s) const { return kind == TokenKind::Symbol && text == s; }
  // True for a bare word equal to `word` without regard to case.
  bool isWord(QStringView word) const;
  bool isQuoted() const {
    return kind == TokenKind::DoubleQuoted || kind == TokenKind::SingleQuoted;
  }
};

// Splits a Local SQL text into tokens, ending with one End token. Both quote kinds are read
// the same way (a doubled quote inside stands for one); parentheses are tokens of their own,
// so ")AND(" needs no blanks. Throws EngineError on an unterminated quote or a character
// that has no place in SQL.
std::vector<Token> tokenize(const QString& sql);

}  // namespace tovantra::engine::localsql
