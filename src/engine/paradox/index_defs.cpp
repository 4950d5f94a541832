#include "engine/paradox/index_defs.h"

#include "engine/paradox/table_family.h"
#include "engine/types/engine_error.h"

#include <QFile>
#include <QFileInfo>

namespace tovantra::engine {

namespace {

constexpr int kDescendingFlag = 0x10;
constexpr int kUniqueFlag = 0x20;
constexpr int kCaseInsensitiveFlag = 0x01;

QString fieldName(const PxHeader& table, int number, const QString& fileName) {
  if (number < 1 || number > int(table.fields.size()))
    throw EngineError(QStringLiteral("Corrupt index file %1: it names field %2 of %3")
                          .arg(fileName)
                          .arg(number)
                          .arg(table.fields.size()),
                      {ErrorCode::kCorruptFile});
  return table.fields[std::size_t(number - 1)].name;
}

}  // namespace

IndexDef indexDefFromHeader(const PxHeader& x, const PxHeader& table, const QString& fileName) {
  IndexDef def;
  def.fileName = fileName;
  def.maintained = x.fileType == kSecondaryDataMaint || x.fileType == kCompositeDataMaint;
  def.descending = (x.indexFlags & kDescendingFlag) != 0;
  def.unique = (x.indexFlags & kUniqueFlag) != 0;
  def.caseInsensitive = (x.indexFlags & kCaseInsensitiveFlag) != 0;
  // The index record holds the indexed fields, then the table's key (keyed tables) or the record
  // number and position (unkeyed ones); the header counts the first two groups as its key.
  const int trailing = table.fileType == kKeyedDb ? table.keyFields : 2;
  const int indexed = std::max(1, x.keyFields - trailing);
  const bool composite = x.fileType == kCompositeData || x.fileType == kCompositeDataMaint;
  if (!composite || x.fieldNumbers.empty()) {
    def.fields << fieldName(table, x.indexFieldNumber, fileName);
    def.name = composite && !x.indexName.isEmpty() ? x.indexName : def.fields.first();
    return def;
  }
  for (int i = 0; i < indexed && i < int(x.fieldNumbers.size()); ++i) {
    const int raw = x.fieldNumbers[std::size_t(i)];
    if (raw & 0x8000) def.descending = true;  // a per-field descending mark
    def.fields << fieldName(table, raw & 0x7FFF, fileName);
  }
  def.name = x.indexName;
  return def;
}

std::vector<IndexDef> readSecondaryIndexes(const QString& dbPath, const PxHeader& table) {
  const QFileInfo info(dbPath);
  std::vector<IndexDef> defs;
  for (const QString& path : secondaryIndexFiles(info.absolutePath(), info.completeBaseName())) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      throw EngineError(QStringLiteral("Cannot open index file %1: %2").arg(path, f.errorString()),
                        {ErrorCode::kIoError});
    const QByteArray head = f.read(0x4000);
    const PxHeader x = parseHeader(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                   std::size_t(head.size()), f.size(), path);
    if (!x.isDataFile() || x.fileType == kKeyedDb || x.fileType == kUnkeyedDb)
      throw EngineError(
          QStringLiteral("Corrupt index file %1: file type %2").arg(path).arg(x.fileType),
          {ErrorCode::kCorruptFile});
    defs.push_back(indexDefFromHeader(x, table, QFileInfo(path).fileName()));
  }
  return defs;
}

}  // namespace tovantra::engine
