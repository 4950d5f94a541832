#include "engine/table.h"

#include "engine/own_index_file.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_family.h"
#include "engine/paradox/table_writer.h"
#include "engine/paradox/val_file.h"
#include "engine/session.h"
#include "engine/sql/mirror_cache.h"
#include "engine/types/engine_error.h"
#include "engine/types/value_compare.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/file.h>

namespace tovantra::engine {

Table::Table(Session& session) : session_(session) {}

Table::~Table() {
  try {
    close();
  } catch (...) {  // a destructor must not throw; close() reported nothing to anyone here
  }
}

QString Table::displayName() const {
  return tableName_;
}

void Table::resolvePath() {
  const QString folder = session_.resolveFolder(databaseName_);
  path_ = session_.tablePath(folder, tableName_);
}

bool Table::exists() {
  try {
    resolvePath();
    return true;
  } catch (const EngineError&) {
    return false;
  }
}

void Table::lockFile() {
  lock_ = std::make_unique<QFile>(path_);
  const bool busyHere = session_.tableInUse(path_, this);
  const bool opened = lock_->open(QIODevice::ReadOnly);
  const int mode = (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (!opened || (exclusive_ && busyHere) || ::flock(lock_->handle(), mode) != 0) {
    lock_.reset();
    if (!opened)
      throw EngineError(QStringLiteral("Cannot open table %1").arg(path_), {ErrorCode::kIoError});
    throw EngineError(QStringLiteral("Table is busy: %1 is open by another user")
                          .arg(QFileInfo(path_).fileName()),
                      {ErrorCode::kTableInUse});
  }
}

void Table::reload() {
  file_ = std::make_unique<ParadoxTable>(path_);
  ParadoxTable& file = *file_;
  schema_ = file.schema();
  applyRequiredFlags(schema_.fields, readValidityChecks(path_, file.codePage()));
  autoInc_ = file.header().autoInc;
  keys_.clear();
  keysBuilt_ = false;
  std::vector<Record> rows = file.readAll();
  structureStamp_ = file.header().structureStamp;
  // Another program's index files or protection: this table cannot be rewritten by us.
  foreignStructures_ = !file.secondaryIndexes().empty() || file.header().encrypted();
  secondary_.clear();
  for (const IndexDef& def : file.secondaryIndexes())
    secondary_.push_back(
        {def.name, def.fields, {false, def.unique, def.caseInsensitive, def.descending}});
  for (const TableIndex& own : readOwnIndexes(path_)) secondary_.push_back(own);
  const int keep = currentRow();
  load(schema_.fields, std::move(rows));
  if (keep >= 0) rebuildView(keep);
}

void Table::open() {
  if (active_) return;
  resolvePath();
  lockFile();
  try {
    reload();
  } catch (...) {
    lock_.reset();
    throw;
  }
  dirty_ = false;
  state_ = State::Browse;
  session_.registerDataset(this, QFileInfo(path_).absolutePath());
}

void Table::close() {
  if (!active_) return;
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  std::exception_ptr failure;
  try {
    flush();
  } catch (...) {
    failure = std::current_exception();
  }
  session_.unregisterDataset(this);
  lock_.reset();
  file_.reset();
  unload();
  state_ = State::Inactive;
  if (failure) std::rethrow_exception(failure);
}

void Table::flush() {
  if (!dirty_) return;
  std::vector<Record> rows = rows_;
  WriteOptions options;
  options.autoIncStart = autoInc_;
  options.structureStamp = structureStamp_;
  options.keepExtensions = {QStringLiteral("VAL"), QStringLiteral("IDX"), QStringLiteral("TV"),
                            QStringLiteral("FAM")};
  writeTable(path_, schema_, std::move(rows), options);
  dirty_ = false;
  session_.mirrors().invalidate(path_);
  lockFile();  // the family was replaced: hold the new file
  reload();
}

QStringList Table::currentIndexFields() const {
  if (!indexFields_.isEmpty()) return indexFields_;
  if (indexName_.isEmpty()) {
    QStringList key;
    for (int i = 0; i < schema_.keyFields && i < int(schema_.fields.size()); ++i)
      key << schema_.fields[std::size_t(i)].name;
    return key;
  }
  const TableIndex* index = currentSecondaryIndex();
  return index ? index->fields : QStringList();
}

const TableIndex* Table::currentSecondaryIndex() const {
  return indexName_.isEmpty() ? nullptr : findIndexByName(secondary_, indexName_);
}

bool Table::currentIndexCaseInsensitive() const {
  const TableIndex* index = currentSecondaryIndex();
  return index && index->options.caseInsensitive;
}

void Table::setIndexName(const QString& name) {
  if (active_ && !name.isEmpty() && !findIndexByName(secondary_, name))
    throw EngineError(QStringLiteral("Index does not exist. Index: %1 of %2").arg(name, tableName_),
                      {ErrorCode::kGeneral});
  indexName_ = name;
  indexFields_.clear();
  if (active_) rebuildView(currentRow());
}

void Table::setIndexFieldNames(const QString& names) {
  const QStringList fields = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (active_)
    for (const QString& f : fields) fieldNumber(f.trimmed());
  indexFields_.clear();
  for (const QString& f : fields) indexFields_ << f.trimmed();
  indexName_.clear();
  if (active_) rebuildView(currentRow());
}

std::vector<int> Table::orderedRows() const {
  std::vector<int> order = Dataset::orderedRows();
  std::vector<int> cols;
  for (const QString& f : currentIndexFields()) {
    const int i = fieldIndex(f);
    if (i >= 0) cols.push_back(i);
  }
  if (cols.empty()) return order;
  const TableIndex* index = currentSecondaryIndex();
  const bool descending = index && index->options.descending;
  const bool ci = currentIndexCaseInsensitive();
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (int c : cols) {
      const int r = compareValues(rows_[std::size_t(a)][std::size_t(c)],
                                  rows_[std::size_t(b)][std::size_t(c)], ci);
      if (r != 0) return descending ? r > 0 : r < 0;
    }
    return false;
  });
  return order;
}

bool Table::findKey(const std::vector<Value>& key) {
  requireActive("FindKey");
  std::vector<int> cols;
  for (const QString& f : currentIndexFields()) cols.push_back(fieldNumber(f));
  if (cols.empty())
    throw EngineError(QStringLiteral("No index is active on %1").arg(tableName_),
                      {ErrorCode::kGeneral});
  const bool ci = currentIndexCaseInsensitive();
  for (std::size_t pos = 0; pos < view_.size(); ++pos) {
    const Record& rec = rows_[std::size_t(view_[pos])];
    bool equal = true;
    for (std::size_t k = 0; k < key.size() && k < cols.size() && equal; ++k)
      equal = compareValues(rec[std::size_t(cols[k])], key[k], ci) == 0;
    if (equal) {
      cursor_ = int(pos);
      return true;
    }
  }
  return false;
}

}  // namespace tovantra::engine
