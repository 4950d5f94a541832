#include "components/sql_order.h"

namespace tovantra::components {

namespace {

bool sameToken(const QString& token, const QString& text) {
  return token.compare(text, Qt::CaseInsensitive) == 0;
}

bool isDirection(const QString& token) {
  for (const char* word : {"ASC ", "DESC ", "ASCENDING ", "DESCENDING "})
    if (sameToken(token, word)) return true;
  return false;
}

}  // namespace

QStringList TokenizeSql(const QStringList& lines) {
  QStringList tokens;
  for (QString rest : lines) {
    while (!rest.isEmpty()) {
      const int comma = rest.indexOf(',');
      const int blank = rest.indexOf(' ');
      const int p = comma < 0 ? blank : blank < 0 ? comma : qMin(comma, blank);
      if (p < 0) {
        tokens << rest + ' ';
        break;
      }
      if (p > 0) {
        tokens << rest.left(p) + ' ';
        rest = rest.mid(p);
      } else if (rest[0] == ' ') {
        rest = rest.mid(1);
      } else {
        tokens << ", ";
        rest = rest.mid(1);
      }
    }
  }
  return tokens;
}

int FindOrderBy(const QStringList& tokens) {
  for (int k = 0; k + 1 < tokens.size(); ++k)
    if (sameToken(tokens[k], "ORDER ") && sameToken(tokens[k + 1], "BY ")) return k;
  return -1;
}

int RemoveOrderColumn(QStringList& tokens, const QString& column, int k) {
  int count = 0;
  bool found = false;
  bool commaRemoved = false;
  int state = 1;
  int i = k + 2;
  // Returns false when the list ends here.
  const auto commaRule = [&] {
    if (tokens[i] != ", ") return false;
    if (found && !commaRemoved) {
      tokens.removeAt(i);
      found = false;
      commaRemoved = false;
    } else if (!found) {
      ++i;
    }
    state = 1;
    return true;
  };
  while (i < tokens.size()) {
    if (state == 1) {
      if (!sameToken(tokens[i], column + ' ') && !sameToken(tokens[i], column + "; ")) {
        ++count;
        ++i;
      } else {
        if (i != k + 2) {
          tokens.removeAt(--i);
          commaRemoved = true;
        }
        tokens.removeAt(i);
        found = true;
      }
      state = 2;
    } else if (state == 2 && isDirection(tokens[i])) {
      if (found) {
        tokens.removeAt(i);
      } else {
        ++i;
      }
      state = 3;
    } else if (!commaRule()) {
      break;
    }
  }
  return count;
}

QString OrderedSql(const QStringList& lines, const QString& fieldName, bool ascending) {
  const QString column = fieldName.toUpper();
  const QString item = column + (ascending ? " ASC" : " DESC");
  QStringList tokens = TokenizeSql(lines);
  const int k = FindOrderBy(tokens);
  if (k >= 0) {
    const int others = RemoveOrderColumn(tokens, column, k);
    tokens.insert(k + 2, item + (others < 1 ? " " : ", "));
  } else {
    tokens << "ORDER BY " << item;
  }
  return tokens.join(QString());
}

bool RewriteOrderBy(engine::Query& query, const QStringList& savedSql, const QString& fieldName,
                    bool ascending) {
  query.close();
  bool done = true;
  try {
    query.setSql({OrderedSql(savedSql, fieldName, ascending)});
  } catch (const std::exception&) {
    query.setSql(savedSql);
    done = false;
  }
  // Parameters stay set on the query across the close.
  query.open();
  query.first();
  return done;
}

}  // namespace tovantra::components
