#include "components/table_sort.h"

#include "engine/types/engine_error.h"

namespace tovantra::components {

namespace {

QStringList fieldList(const QString& fields) {
  return fields.split(';', Qt::SkipEmptyParts);
}

bool sameFields(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool fits(const engine::TableIndex& index, const engine::IndexOptions& wanted,
          const QString& fields) {
  const QString have = index.fields.join(';');
  const bool fieldsFit =
      sameFields(have, fields) || have.startsWith(fields + ';', Qt::CaseInsensitive);
  return fieldsFit && index.options.caseInsensitive == wanted.caseInsensitive &&
         index.options.descending == wanted.descending;
}

bool hasPrimaryIndex(engine::Table& table) {
  for (const engine::TableIndex& index : table.indexDefs())
    if (index.options.primary) return true;
  return false;
}

// Adds or replaces the index under an exclusive open, as the file formats require.
void makeIndex(engine::Table& table, const SortIndexSearch& found, const QString& name,
               const QString& fields, const engine::IndexOptions& options) {
  table.setExclusive(true);
  try {
    table.open();
    if (found.named) {
      table.setIndexName(QString());
      table.deleteIndex(name);
    }
    table.addIndex(name, fields, options);
    table.close();
  } catch (const engine::EngineError& error) {
    table.close();
    table.setExclusive(false);
    if (error.hasCode(engine::ErrorCode::kTableInUse)) throw EExclusiveTableOpen();
    throw;
  }
  table.setExclusive(false);
}

}  // namespace

EExclusiveTableOpen::EExclusiveTableOpen()
    : std::runtime_error(
          "Could not open the source table exclusively to create/delete an index. \r\n"
          "Please make sure this table is not currently open within another session (e.g. "
          "design-time)") {}

QString MasterIndexFields(const engine::Table& table, const MasterLink& link) {
  if (link.masterFields.isEmpty() || !link.hasMasterSource) return QString();
  const int m = int(fieldList(link.masterFields).size());
  return fieldList(table.indexFieldNames()).mid(0, m).join(';');
}

QString IndexFieldNumbers(const engine::Table& table, const QString& fields) {
  QString numbers;
  for (const QString& name : fieldList(fields)) {
    const int index = table.fieldIndex(name);
    if (index < 0) return QString();
    numbers += '_' + QString::number(index + 1);
  }
  return numbers;
}

SortIndexSearch FindSortIndex(engine::Table& table, const QString& name,
                              const engine::IndexOptions& options, const QString& fields) {
  SortIndexSearch search;
  for (const engine::TableIndex& index : table.indexDefs()) {
    if (index.name == name) search.named = index;
    if (fits(index, options, fields)) {
      search.fitting = index.name;
      break;
    }
  }
  return search;
}

QString SortIndexName(engine::Table& table, const QString& fields, const QString& driverType,
                      const engine::IndexOptions& options, bool linked) {
  if (driverType == "PARADOX" && !linked && !options.caseInsensitive && !options.descending)
    return fields;
  const QString name = "SG" + IndexFieldNumbers(table, fields) +
                       (options.caseInsensitive ? "_NC" : "_C") +
                       (options.descending ? "_D" : "_A");
  return name.left(linked ? 25 : 10);
}

bool SortTableByIndex(engine::Table& table, const QString& fieldName, bool ascending,
                      const QString& driverType, bool caseSensitive, const MasterLink& link) {
  const int field = table.fieldIndex(fieldName);
  if (driverType == "ASCIIDRV" || field < 0) return false;
  if (driverType == "PARADOX" && !hasPrimaryIndex(table)) return false;
  if (driverType == "DBASE" && table.fields()[std::size_t(field)].size > 100) return false;
  QString fields = table.fields()[std::size_t(field)].name;
  const bool linked = !link.masterFields.isEmpty() && link.hasMasterSource;
  if (linked) {
    if (driverType == "DBASE") return false;
    fields = MasterIndexFields(table, link) + ';' + fields;
  }
  engine::IndexOptions options;
  options.caseInsensitive = driverType == "PARADOX" && !caseSensitive;
  options.descending = !ascending;
  const QString name = SortIndexName(table, fields, driverType, options, linked);

  const SortIndexSearch found = FindSortIndex(table, name, options, fields);
  if (found.fitting) {
    table.setIndexName(*found.fitting);
    return true;
  }
  // A primary or unique index under the wanted name is not ours to replace.
  if (found.named && (found.named->options.primary || found.named->options.unique)) return false;
  table.close();
  try {
    makeIndex(table, found, name, fields, options);
  } catch (...) {
    table.open();
    throw;
  }
  table.open();
  table.setIndexName(name);
  return true;
}

}  // namespace tovantra::components
