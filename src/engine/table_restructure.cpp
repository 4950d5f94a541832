#include "engine/table_restructure.h"

#include "engine/own_index_file.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_family.h"
#include "engine/paradox/table_writer.h"
#include "engine/paradox/val_file.h"
#include "engine/session.h"
#include "engine/sql/mirror_cache.h"
#include "engine/types/engine_error.h"
#include "platform/native_file.h"

#include <QFile>
#include <QFileInfo>

namespace tovantra::engine {

namespace {

QString obstacleOf(const ParadoxTable& file, const ValidityChecks& checks,
                   const QStringList& indexFiles) {
  const QString name = QFileInfo(file.path()).fileName();
  if (file.header().encrypted()) return QStringLiteral("%1 is password-protected").arg(name);
  if (!indexFiles.isEmpty())
    return QStringLiteral("%1 has secondary indexes kept by another program (%2)")
        .arg(name, indexFiles.join(QStringLiteral(", ")));
  if (!checks.unreadable.isEmpty())
    return QStringLiteral("the validity checks of %1 cannot be read: %2")
        .arg(name, checks.unreadable);
  if (checks.referentialIntegrity || file.header().indexFlags == 2)
    return QStringLiteral("%1 takes part in referential integrity").arg(name);
  if (!checks.otherChecks.isEmpty())
    return QStringLiteral("%1 has validity checks beyond required fields on %2")
        .arg(name, checks.otherChecks.join(QStringLiteral(", ")));
  return {};
}

TableStructure describe(const ParadoxTable& file) {
  const QFileInfo info(file.path());
  const ValidityChecks checks = readValidityChecks(file.path(), file.codePage());
  TableStructure out;
  out.path = file.path();
  out.schema = file.schema();
  applyRequiredFlags(out.schema.fields, checks);
  out.indexes = readOwnIndexes(file.path());
  out.encrypted = file.header().encrypted();
  out.obstacle =
      obstacleOf(file, checks, secondaryIndexFiles(info.absolutePath(), info.completeBaseName()));
  return out;
}

// Holds the table to itself while its family is replaced, against other programs too.
class ExclusiveUse {
 public:
  ExclusiveUse(Session& session, const QString& path) {
    if (session.tableInUse(path, nullptr) ||
        !file_.open(path, platform::NativeFile::Mode::ReadOnly) || !file_.tryLockWhole(true))
      throw EngineError(QStringLiteral("Table is busy: %1 is open").arg(QFileInfo(path).fileName()),
                        {ErrorCode::kTableInUse});
  }

 private:
  platform::NativeFile file_;  // closing it releases the lock
};

void checkPlan(const RestructurePlan& plan, const TableSchema& old, const QString& table) {
  for (const RestructureField& f : plan.fields)
    if (f.source < -1 || f.source >= int(old.fields.size()))
      throw EngineError(QStringLiteral("Cannot restructure %1: field %2 takes the values of "
                                       "field %3, which the table does not have")
                            .arg(table, f.def.name)
                            .arg(f.source + 1),
                        {ErrorCode::kGeneral});
}

// The index definitions with their fields renamed as the plan renames them; an index naming a
// field that the plan drops goes with it.
std::vector<TableIndex> carriedIndexes(const std::vector<TableIndex>& indexes,
                                       const TableSchema& old, const RestructurePlan& plan) {
  std::vector<TableIndex> out;
  for (TableIndex idx : indexes) {
    bool complete = true;
    for (QString& name : idx.fields) {
      const int source = old.fieldIndex(name);
      const auto it = std::find_if(plan.fields.begin(), plan.fields.end(),
                                   [&](const RestructureField& f) { return f.source == source; });
      if (source < 0 || it == plan.fields.end()) {
        complete = false;
        break;
      }
      name = it->def.name;
    }
    if (complete) out.push_back(std::move(idx));
  }
  return out;
}

std::vector<Record> carriedRecords(std::vector<Record> rows, const RestructurePlan& plan) {
  std::vector<Record> out;
  out.reserve(rows.size());
  for (Record& row : rows) {
    Record next(plan.fields.size());
    for (std::size_t i = 0; i < plan.fields.size(); ++i)
      if (plan.fields[i].source >= 0) next[i] = std::move(row[std::size_t(plan.fields[i].source)]);
    out.push_back(std::move(next));
    row.clear();
  }
  return out;
}

}  // namespace

TableStructure readTableStructure(Session& session, const QString& databaseName,
                                  const QString& tableName) {
  const QString path = session.tablePath(session.resolveFolder(databaseName), tableName);
  session.flushTable(path);
  return describe(ParadoxTable(path));
}

void restructureTable(Session& session, const QString& databaseName, const QString& tableName,
                      const RestructurePlan& plan) {
  const QString path = session.tablePath(session.resolveFolder(databaseName), tableName);
  const QString name = QFileInfo(path).fileName();
  const ExclusiveUse sole(session, path);
  ParadoxTable file(path);
  const TableStructure current = describe(file);
  if (!current.obstacle.isEmpty())
    throw EngineError(QStringLiteral("Cannot restructure %1: %2").arg(name, current.obstacle),
                      {ErrorCode::kUnsupported});
  checkPlan(plan, current.schema, name);

  TableSchema next = current.schema;
  next.fields.clear();
  for (const RestructureField& f : plan.fields) next.fields.push_back(f.def);
  next.keyFields = plan.keyFields;
  validateSchema(next, name);

  WriteOptions options;
  options.autoIncStart = file.header().autoInc;
  options.structureStamp = (file.header().structureStamp + 1) & 0xFF;
  options.keepExtensions = {QStringLiteral("TV"), QStringLiteral("FAM")};
  const std::vector<TableIndex> indexes = carriedIndexes(current.indexes, current.schema, plan);
  if (!indexes.empty())
    options.extraFiles.emplace_back(QStringLiteral("IDX"), ownIndexFileBytes(indexes));
  writeTable(path, next, carriedRecords(file.readAll(), plan), options);
  session.mirrors().invalidate(path);
}

}  // namespace tovantra::engine
