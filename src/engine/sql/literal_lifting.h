#pragma once

#include <QString>

#include <vector>

namespace tovantra::engine {

// The export runs one query text thousands of times with only a number changed in its WHERE line
// ("T.LineID=123"). Lifting such numbers out into parameters lets all those texts share one
// translation and one prepared statement. Only whole integers that directly follow "=" outside
// quotes are lifted: in SQLite a bound integer compares exactly as the same literal does.
struct LiftedText {
  QString text;                // the Local SQL with ":TvLitN" in place of each lifted number
  std::vector<qint64> values;  // the number of ":TvLit1", ":TvLit2", ...
};

LiftedText liftIntegerLiterals(const QString& localSql);

// Name of the parameter that holds lifted number `index` (0-based), as the text spells it.
QString liftedParameterName(std::size_t index);

}  // namespace tovantra::engine
