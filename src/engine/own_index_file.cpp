#include "engine/own_index_file.h"

#include "engine/paradox/table_family.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovantra::engine {

namespace {

QString indexFilePath(const QString& dbPath, bool forWriting) {
  const QFileInfo info(dbPath);
  const QString existing =
      findFamilyMember(info.absolutePath(), info.completeBaseName(), QStringLiteral("IDX"));
  if (!existing.isEmpty() || !forWriting) return existing;
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".IDX");
}

}  // namespace

std::vector<TableIndex> readOwnIndexes(const QString& dbPath) {
  std::vector<TableIndex> out;
  const QString path = indexFilePath(dbPath, false);
  if (path.isEmpty()) return out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    throw EngineError(
        QStringLiteral("Cannot read index definitions %1: %2").arg(path, f.errorString()),
        {ErrorCode::kIoError});
  while (!f.atEnd()) {
    const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
    if (parts.size() < 2 || parts[0].isEmpty()) continue;
    TableIndex idx;
    idx.name = parts[0];
    idx.fields = parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString flags = parts.value(2);
    idx.options.unique = flags.contains(QLatin1Char('U'));
    idx.options.caseInsensitive = flags.contains(QLatin1Char('C'));
    idx.options.descending = flags.contains(QLatin1Char('D'));
    out.push_back(idx);
  }
  return out;
}

QByteArray ownIndexFileBytes(const std::vector<TableIndex>& indexes) {
  QByteArray out;
  for (const TableIndex& idx : indexes) {
    QString flags;
    if (idx.options.unique) flags += QLatin1Char('U');
    if (idx.options.caseInsensitive) flags += QLatin1Char('C');
    if (idx.options.descending) flags += QLatin1Char('D');
    out += (idx.name + QLatin1Char('\t') + idx.fields.join(QLatin1Char(';')) + QLatin1Char('\t') +
            flags + QLatin1Char('\n'))
               .toUtf8();
  }
  return out;
}

void writeOwnIndexes(const QString& dbPath, const std::vector<TableIndex>& indexes) {
  const QString path = indexFilePath(dbPath, true);
  if (indexes.empty()) {
    QFile::remove(path);
    return;
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
    throw EngineError(
        QStringLiteral("Cannot write index definitions %1: %2").arg(path, f.errorString()),
        {ErrorCode::kIoError});
  f.write(ownIndexFileBytes(indexes));
  if (!f.commit())
    throw EngineError(
        QStringLiteral("Cannot write index definitions %1: %2").arg(path, f.errorString()),
        {ErrorCode::kIoError});
}

}  // namespace tovantra::engine
