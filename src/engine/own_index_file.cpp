#include "engine/own_index_file.h"

#include "engine/paradox/store_file.h"
#include "engine/paradox/table_family.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>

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

void writeOwnIndexes(const QString& dbPath, const std::vector<TableIndex>& indexes) {
  const QString path = indexFilePath(dbPath, true);
  const QString folder = QFileInfo(path).absolutePath();
  try {
    if (indexes.empty()) {
      removeStoreFile(path);
      syncFolder(folder);
      return;
    }
    QString text;
    for (const TableIndex& idx : indexes) {
      QString flags;
      if (idx.options.unique) flags += QLatin1Char('U');
      if (idx.options.caseInsensitive) flags += QLatin1Char('C');
      if (idx.options.descending) flags += QLatin1Char('D');
      text += idx.name + QLatin1Char('\t') + idx.fields.join(QLatin1Char(';')) + QLatin1Char('\t') +
              flags + QLatin1Char('\n');
    }
    // Written aside and renamed over the old definitions: a reader sees the old or the new.
    const QString pending = path + QStringLiteral(".new");
    try {
      writeWholeStoreFile(pending, text.toUtf8());
      renameStoreFile(pending, path);
    } catch (...) {
      QFile::remove(pending);
      throw;
    }
    syncFolder(folder);
  } catch (const EngineError& e) {
    throw EngineError(
        QStringLiteral("Cannot write index definitions %1: %2").arg(path, e.message()), e.codes());
  }
}

}  // namespace tovantra::engine
