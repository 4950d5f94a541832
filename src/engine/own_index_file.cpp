#include "engine/own_index_file.h"

#include "engine/paradox/px_header.h"
#include "engine/paradox/store_file.h"
#include "engine/paradox/table_family.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tovantra::engine {

namespace {

QString indexFilePath(const QString& dbPath, bool forWriting) {
  const QFileInfo info(dbPath);
  const QString existing =
      findFamilyMember(info.absolutePath(), info.completeBaseName(), QStringLiteral("IDX"));
  if (!existing.isEmpty() || !forWriting) return existing;
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".IDX");
}

// One definition line: name, tab, fields separated by ';', tab, flags. `damaged` throws.
template <typename Damaged>
TableIndex parseIndexLine(const QString& line, const Damaged& damaged) {
  if (line.contains(QChar::ReplacementCharacter) ||
      std::any_of(line.begin(), line.end(), [](QChar c) { return c < u' ' && c != u'\t'; }))
    damaged(QStringLiteral("not text"));
  const QStringList parts = line.split(QLatin1Char('\t'));
  if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty())
    damaged(QStringLiteral("expected name, fields and flags separated by tabs"));
  TableIndex idx;
  idx.name = parts[0];
  idx.fields = parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (idx.fields.isEmpty()) damaged(QStringLiteral("index %1 names no field").arg(idx.name));
  const QString flags = parts.value(2);
  if (std::any_of(flags.begin(), flags.end(),
                  [](QChar c) { return !QStringLiteral("UCD").contains(c); }))
    damaged(QStringLiteral("index %1 has unknown flags %2").arg(idx.name, flags));
  idx.options.unique = flags.contains(QLatin1Char('U'));
  idx.options.caseInsensitive = flags.contains(QLatin1Char('C'));
  idx.options.descending = flags.contains(QLatin1Char('D'));
  return idx;
}

// The field names of the table `dbPath`, from its header; a damaged header raises EngineError
// naming the table.
QStringList fieldNamesOf(const QString& dbPath) {
  QFile f(dbPath);
  if (!f.open(QIODevice::ReadOnly))
    throw EngineError(QStringLiteral("Cannot open table %1: %2").arg(dbPath, f.errorString()),
                      {ErrorCode::kIoError});
  const QByteArray head = f.read(0x4000);
  const PxHeader header = parseHeader(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                      std::size_t(head.size()), f.size(), dbPath);
  QStringList names;
  for (const FieldDef& field : header.fields) names << field.name;
  return names;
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
  const QStringList tableFields = fieldNamesOf(dbPath);
  for (int lineNumber = 1; !f.atEnd(); ++lineNumber) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty()) continue;
    const auto damaged = [&](const QString& what) {
      throw EngineError(QStringLiteral("Damaged index definitions %1, line %2: %3")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(what),
                        {ErrorCode::kCorruptFile});
    };
    TableIndex idx = parseIndexLine(line, damaged);
    for (const QString& field : idx.fields)
      if (!tableFields.contains(field, Qt::CaseInsensitive))
        damaged(
            QStringLiteral("index %1 names field %2, which the table lacks").arg(idx.name, field));
    for (const TableIndex& earlier : out)
      if (earlier.name.compare(idx.name, Qt::CaseInsensitive) == 0)
        damaged(QStringLiteral("index %1 is defined twice").arg(idx.name));
    out.push_back(std::move(idx));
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
  const QString folder = QFileInfo(path).absolutePath();
  try {
    if (indexes.empty()) {
      removeStoreFile(path);
      syncFolder(folder);
      return;
    }
    // Written aside and renamed over the old definitions: a reader sees the old or the new.
    const QString pending = path + QStringLiteral(".new");
    try {
      writeWholeStoreFile(pending, ownIndexFileBytes(indexes));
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
