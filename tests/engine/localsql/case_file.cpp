#include "case_file.h"

#include <QFile>

#include <stdexcept>

namespace tovantra::engine::localsql::test {
namespace {

QVariant paramValue(const QString& text) {
  bool ok = false;
  const qlonglong i = text.toLongLong(&ok);
  if (ok) return i;
  const double d = text.toDouble(&ok);
  if (ok) return d;
  return text;
}

CaseBlock parseBlock(const QStringList& lines, int firstLine) {
  CaseBlock b;
  b.line = firstLine;
  const QString head = lines[0];
  const QString word = head.section(u' ', 0, 0);
  b.title = head.section(u' ', 1).trimmed();
  if (word == u"table") {
    b.kind = CaseBlock::Kind::Table;
    b.sortOrder = b.title.section(u' ', 1, 1);
    b.title = b.title.section(u' ', 0, 0);
    b.fields = lines.value(1);
    b.rows = lines.mid(2);
    return b;
  }
  if (word != u"query" && word != u"error") {
    throw std::runtime_error("case file line " + std::to_string(firstLine) + ": unknown block");
  }
  b.kind = word == u"query" ? CaseBlock::Kind::Query : CaseBlock::Kind::Error;
  const qsizetype sep = lines.indexOf(QStringLiteral("----"));
  if (sep < 0) {
    throw std::runtime_error("case file line " + std::to_string(firstLine) + ": no ----");
  }
  QStringList sql;
  for (qsizetype i = 1; i < sep; ++i) {
    if (lines[i].startsWith(QStringLiteral("param "))) {
      const QString kv = lines[i].mid(6);
      b.params[kv.section(u'=', 0, 0).trimmed()] = paramValue(kv.section(u'=', 1).trimmed());
    } else {
      sql << lines[i];
    }
  }
  b.sql = sql.join(u'\n');
  b.rows = lines.mid(sep + 1);
  // Every error message contains the empty text: without its own, the block would pass on any.
  if (b.kind == CaseBlock::Kind::Error && b.rows.join(QString()).trimmed().isEmpty()) {
    throw std::runtime_error("case file line " + std::to_string(firstLine) +
                             ": error block without the text the error must contain");
  }
  return b;
}

}  // namespace

std::vector<CaseBlock> readCaseFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error("cannot open " + path.toStdString());
  }
  const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
  std::vector<CaseBlock> blocks;
  QStringList current;
  int first = 0;
  for (int i = 0; i <= all.size(); ++i) {
    const QString line = i < all.size() ? all[i] : QString();
    if (line.startsWith(u'#')) continue;
    if (line.trimmed().isEmpty()) {
      if (!current.isEmpty()) blocks.push_back(parseBlock(current, first));
      current.clear();
      continue;
    }
    if (current.isEmpty()) first = i + 1;
    current << line;
  }
  return blocks;
}

}  // namespace tovantra::engine::localsql::test
