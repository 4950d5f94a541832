#include "engine/table.h"

#include "engine/own_index_file.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_family.h"
#include "engine/paradox/table_writer.h"
#include "engine/paradox/val_file.h"
#include "engine/session.h"
#include "engine/sql/mirror_cache.h"
#include "engine/types/engine_error.h"
#include "engine/types/late_errors.h"
#include "engine/types/value_compare.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace tovantra::engine {

Table::Table(Session& session) : session_(session) {}

Table::~Table() {
  const bool pending = dirty_;
  try {
    close();
  } catch (const EngineError& e) {
    reportLateError(QStringLiteral("Closing table %1 failed%2: %3")
                        .arg(path_,
                             pending ? QStringLiteral("; records added or changed since the last "
                                                      "write were NOT saved")
                                     : QString(),
                             e.message()));
  } catch (const std::exception& e) {
    reportLateError(
        QStringLiteral("Closing table %1 failed: %2").arg(path_, QString::fromLocal8Bit(e.what())));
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
  lock_ = std::make_unique<platform::NativeFile>();
  const bool busyHere = session_.tableInUse(path_, this);
  const bool opened = lock_->open(path_, platform::NativeFile::Mode::ReadOnly);
  if (!opened || (exclusive_ && busyHere) || !lock_->tryLockWhole(exclusive_)) {
    lock_.reset();
    if (!opened)
      throw EngineError(QStringLiteral("Cannot open table %1").arg(path_), {ErrorCode::kIoError});
    throw EngineError(QStringLiteral("Table is busy: %1 is open by another user")
                          .arg(QFileInfo(path_).fileName()),
                      {ErrorCode::kTableInUse});
  }
}

void Table::reload() {
  if (file_) file_->finishUpdates();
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
  lessValid_ = false;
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
  const Database* database = session_.findDatabase(databaseName_);
  deferredUpdates_ = database && database->deferredUpdates();
  state_ = State::Browse;
  session_.registerDataset(this, QFileInfo(path_).absolutePath());
}

void Table::close() {
  if (!active_) return;
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  std::exception_ptr failure;
  try {
    if (file_) file_->finishUpdates();  // the edits written in place since the open
    writePending(std::move(rows_));     // the rows are dropped below whatever happens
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

void Table::reopen() {
  if (!active_ || !deferredUpdates_ || !dirty_) {
    close();
    open();
    return;
  }
  if (state_ == State::Edit || state_ == State::Insert) cancel();
  rebuildView();
  state_ = State::Browse;
}

void Table::flush() {
  if (file_) file_->finishUpdates();
  if (!dirty_) return;
  writePending(rows_);
  lockFile();  // the family was replaced: hold the new file
  reload();
}

void Table::writePending(std::vector<Record> rows) {
  if (!dirty_) return;
  WriteOptions options;
  options.autoIncStart = autoInc_;
  options.structureStamp = structureStamp_;
  options.keepExtensions = extensionsKeptOnRewrite();
  options.synced = !deferredUpdates_;  // a connection that defers is one for tables rebuilt at will
  writeTable(path_, schema_, std::move(rows), options);
  dirty_ = false;
  session_.mirrors().invalidate(path_);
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
  lessValid_ = false;
  if (active_) rebuildView(currentRow());
}

void Table::setIndexFieldNames(const QString& names) {
  const QStringList fields = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (active_)
    for (const QString& f : fields) fieldNumber(f.trimmed());
  indexFields_.clear();
  for (const QString& f : fields) indexFields_ << f.trimmed();
  indexName_.clear();
  lessValid_ = false;
  if (active_) rebuildView(currentRow());
}

const std::function<bool(int, int)>& Table::rowLess() const {
  if (!lessValid_) {
    less_ = makeRowLess();
    lessValid_ = true;
  }
  return less_;
}

std::function<bool(int, int)> Table::makeRowLess() const {
  std::vector<int> cols;
  for (const QString& f : currentIndexFields()) {
    const int i = fieldIndex(f);
    if (i >= 0) cols.push_back(i);
  }
  if (cols.empty()) return {};
  const TableIndex* index = currentSecondaryIndex();
  const bool descending = index && index->options.descending;
  const bool ci = currentIndexCaseInsensitive();
  return [this, cols, descending, ci](int a, int b) {
    for (int c : cols) {
      const int r = compareValues(rows_[std::size_t(a)][std::size_t(c)],
                                  rows_[std::size_t(b)][std::size_t(c)], ci);
      if (r != 0) return descending ? r > 0 : r < 0;
    }
    return false;
  };
}

std::vector<int> Table::orderedRows() const {
  std::vector<int> order = Dataset::orderedRows();
  if (const auto& less = rowLess()) std::stable_sort(order.begin(), order.end(), less);
  return order;
}

// A new row goes after its equals, where sorting all rows again would put it, without doing so:
// a loop of appends would otherwise be quadratic.
void Table::placeInView(int row) {
  if (filtered()) {
    rebuildView(row);
    return;
  }
  const auto& less = rowLess();
  if (!less || view_.empty() || !less(row, view_.back())) {  // rows mostly come in key order
    view_.push_back(row);
    cursor_ = int(view_.size()) - 1;
    return;
  }
  const auto at = std::upper_bound(view_.begin(), view_.end(), row, less);
  cursor_ = int(view_.insert(at, row) - view_.begin());
}

// The view is in the order of the current index, so the first match is found by halving.
bool Table::findKey(const std::vector<Value>& key) {
  requireActive("FindKey");
  std::vector<int> cols;
  for (const QString& f : currentIndexFields()) cols.push_back(fieldNumber(f));
  if (cols.empty())
    throw EngineError(QStringLiteral("No index is active on %1").arg(tableName_),
                      {ErrorCode::kGeneral});
  const std::size_t compared = std::min(key.size(), cols.size());
  const TableIndex* index = currentSecondaryIndex();
  const bool descending = index && index->options.descending;
  const bool ci = currentIndexCaseInsensitive();
  const auto compareToKey = [&](int row) {
    const Record& rec = rows_[std::size_t(row)];
    for (std::size_t k = 0; k < compared; ++k)
      if (const int r = compareValues(rec[std::size_t(cols[k])], key[k], ci); r != 0) return r;
    return 0;
  };
  const auto first = std::partition_point(view_.begin(), view_.end(), [&](int row) {
    const int r = compareToKey(row);
    return descending ? r > 0 : r < 0;
  });
  if (first == view_.end() || compareToKey(*first) != 0) return false;
  cursor_ = int(first - view_.begin());
  return true;
}

}  // namespace tovantra::engine
