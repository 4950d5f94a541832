#include "staging/restructure.h"

#include "engine/paradox/table_family.h"
#include "engine/session.h"
#include "engine/table_restructure.h"
#include "engine/types/engine_error.h"
#include "staging/field_type_map.h"

#include <QFileInfo>

#include <algorithm>

namespace tovantra::staging {

namespace {

using engine::EngineError;
using engine::FieldDef;
using engine::FieldType;

bool isBlob(FieldType type) {
  return engine::isBlobType(type);
}

// The descriptor's units as the engine's size byte, and back.
int engineSize(FieldType type, const TFieldDescriptor& d) {
  if (type == FieldType::Alpha || type == FieldType::Bytes) return d.Units1;
  if (type == FieldType::Bcd) return d.Units2;
  if (isBlob(type)) return d.Units1 + 10;  // the record keeps a leader of Units1 bytes
  return engine::fixedFieldSize(type);
}

TFieldDescriptor descriptorOf(const FieldDef& def, int position) {
  TFieldDescriptor d;
  d.FieldNumber = std::uint16_t(position);
  d.Name = def.name;
  d.PhysicalType = PhysicalTypeCode(LogicalFieldType(def.type));
  if (def.type == FieldType::Alpha || def.type == FieldType::Bytes)
    d.Units1 = std::int16_t(def.size);
  if (def.type == FieldType::Bcd) d.Units2 = std::int16_t(def.size);
  if (isBlob(def.type)) d.Units1 = std::int16_t(def.size - 10);
  d.Required = def.required;
  return d;
}

bool isDBaseName(const QString& tableName) {
  return QFileInfo(tableName).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TRestructureError::TRestructureError(QString message)
    : message_(std::move(message)), utf8_(message_.toStdString()) {}

TRestructure::TRestructure(engine::Session& session) : session_(session) {}

TRestructure::~TRestructure() = default;

void TRestructure::setField(const TFieldDesc* field) {
  if (field) field_.Assign(*field);
}

void TRestructure::setValCheck(const TValCheckDesc* check) {
  if (check) valCheck_.Assign(*check);
}

void TRestructure::setDatabaseName(const QString& name) {
  databaseName_ = name;
}

void TRestructure::setTableName(const QString& name) {
  tableName_ = name;
  discardWorkingCopy();
  if (!name.isEmpty()) readStructure();
}

void TRestructure::discardWorkingCopy() {
  loaded_ = false;
  tableType_.clear();
  tableLevel_ = 0;
  hasPrimaryIndex_ = false;
  fields_.clear();
  operations_.clear();
}

void TRestructure::readStructure() {
  if (isDBaseName(tableName_))
    throw TRestructureError(
        QStringLiteral("dBASE tables cannot be restructured yet: %1").arg(tableName_));
  engine::TableStructure structure;
  try {
    structure = engine::readTableStructure(session_, databaseName_, tableName_);
  } catch (const EngineError& e) {
    throw TRestructureError(QStringLiteral("Table could not be opened: %1").arg(e.message()));
  }
  // Restructuring would silently drop what this engine does not keep; refuse instead.
  if (!structure.obstacle.isEmpty())
    throw TRestructureError(
        QStringLiteral("Table cannot be restructured: %1").arg(structure.obstacle));
  tableType_ = QStringLiteral("PARADOX");
  tableLevel_ = structure.schema.level;
  hasPrimaryIndex_ = structure.schema.keyFields > 0;
  PrimaryIndexFieldCount = std::uint16_t(structure.schema.keyFields);
  for (std::size_t i = 0; i < structure.schema.fields.size(); ++i)
    fields_.push_back(descriptorOf(structure.schema.fields[i], int(i) + 1));
  operations_.assign(fields_.size(), TRestructureOp::Unchanged);
  loaded_ = true;
}

void TRestructure::SetPhysicalType(TFieldDescriptor& descriptor, TdBasePxFieldType type) {
  descriptor.PhysicalType = PhysicalTypeCode(type);
  descriptor.SubType = 0;
}

bool TRestructure::IsFieldTypeAllowed() {
  const int level = MinimumTableLevel(tableType_, field_.FieldType);
  return level != 0 && tableLevel_ >= level;
}

int TRestructure::FieldIndex(const QString& name) {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i) + 1;
  return 0;
}

TFieldDescriptor TRestructure::descriptorFromField() {
  TFieldDescriptor d;
  d.Name = field_.Name;
  if (field_.FieldType == TdBasePxFieldType::pxBCD) {
    d.Units2 = std::int16_t(field_.Length);
  } else {
    d.Units1 = std::int16_t(field_.Length);
    d.Units2 = std::int16_t(field_.Precision);
  }
  SetPhysicalType(d, field_.FieldType);
  return d;
}

bool TRestructure::refuseInappropriateField() {
  if (IsFieldTypeAllowed()) return false;
  if (OnFieldInappropriate) OnFieldInappropriate(*this, field_);
  return true;
}

void TRestructure::checkPosition(int pos, int last, const char* message) const {
  if (pos < 1 || pos > last) throw TRestructureError(QString::fromLatin1(message));
}

void TRestructure::AddField(bool addValCheck) {
  if (!loaded_ || refuseInappropriateField()) return;
  fields_.push_back(descriptorFromField());
  operations_.push_back(TRestructureOp::Add);
  if (addValCheck) AddValCheck(field_.Name);
}

void TRestructure::InsertField(int pos, bool addValCheck) {
  if (!loaded_ || refuseInappropriateField()) return;
  checkPosition(pos, FieldCount() + 1, "Field index not in range");
  fields_.insert(fields_.begin() + (pos - 1), descriptorFromField());
  operations_.insert(operations_.begin() + (pos - 1), TRestructureOp::Add);
  if (addValCheck) AddValCheck(field_.Name);
}

void TRestructure::MoveField(int oldPos, int newPos) {
  if (!loaded_ || oldPos == newPos) return;
  checkPosition(oldPos, FieldCount(), "Field index not in range: OldPos");
  checkPosition(newPos, FieldCount(), "Field index not in range: NewPos");
  const auto move = [&](auto& list) {
    auto item = list[std::size_t(oldPos - 1)];
    list.erase(list.begin() + (oldPos - 1));
    list.insert(list.begin() + (newPos - 1), item);
  };
  move(fields_);
  move(operations_);
}

void TRestructure::DeleteField(int pos) {
  if (!loaded_) return;
  checkPosition(pos, FieldCount(), "Field index not in range");
  fields_.erase(fields_.begin() + (pos - 1));
  operations_.erase(operations_.begin() + (pos - 1));
}

void TRestructure::ModifyField(int pos, bool modifyValCheck) {
  if (!loaded_ || refuseInappropriateField()) return;
  checkPosition(pos, FieldCount(), "Field index not in range");
  TFieldDescriptor& d = fields_[std::size_t(pos - 1)];
  const TFieldDescriptor from = descriptorFromField();
  d.Name = from.Name;
  d.Units1 = from.Units1;
  d.Units2 = from.Units2;
  d.PhysicalType = from.PhysicalType;
  d.SubType = from.SubType;
  TRestructureOp& op = operations_[std::size_t(pos - 1)];
  if (op != TRestructureOp::Add) op = TRestructureOp::Modify;
  if (modifyValCheck) ModifyValCheck(field_.Name);
}

// Validity checks find their field by its exact name. Only the required flag is kept so far,
// so a check means something exactly when it asks for a value.
void TRestructure::AddValCheck(const QString& fieldName) {
  ModifyValCheck(fieldName);
}

void TRestructure::ModifyValCheck(const QString& fieldName) {
  if (!loaded_ || tableType_ != QLatin1String("PARADOX")) return;
  for (TFieldDescriptor& d : fields_)
    if (d.Name == fieldName) d.Required = valCheck_.Required;
}

void TRestructure::DeleteValCheck(const QString& fieldName) {
  if (!loaded_) return;
  for (TFieldDescriptor& d : fields_)
    if (d.Name == fieldName) d.Required = false;
}

void TRestructure::Execute() {
  if (!loaded_)
    throw TRestructureError(QStringLiteral("Table could not be opened for exclusive access"));
  engine::RestructurePlan plan;
  for (const TFieldDescriptor& d : fields_) {
    const std::optional<FieldType> type = ParadoxFieldType(LogicalFieldType(d.PhysicalType));
    if (!type)
      throw TRestructureError(QStringLiteral("Field %1 has no Paradox type (code 0x%2)")
                                  .arg(d.Name)
                                  .arg(d.PhysicalType, 0, 16));
    engine::RestructureField f;
    f.def = FieldDef{d.Name, *type, engineSize(*type, d), d.Required};
    f.source = d.FieldNumber > 0 ? d.FieldNumber - 1 : -1;
    plan.fields.push_back(std::move(f));
  }
  // The primary key is always the leading fields, re-specified by their count; 0 drops it.
  plan.keyFields = PrimaryIndexFieldCount;
  try {
    engine::restructureTable(session_, databaseName_, tableName_, plan);
  } catch (const EngineError& e) {
    if (!e.hasCode(engine::ErrorCode::kTableInUse)) throw;
    throw TRestructureError(
        QStringLiteral("Table could not be opened for exclusive access: %1").arg(e.message()));
  }
  discardWorkingCopy();
  readStructure();
}

const TFieldDescriptor& TRestructure::FieldDescriptor(int pos) const {
  checkPosition(pos, FieldCount(), "Field index not in range");
  return fields_[std::size_t(pos - 1)];
}

TRestructureOp TRestructure::FieldOperation(int pos) const {
  checkPosition(pos, FieldCount(), "Field index not in range");
  return operations_[std::size_t(pos - 1)];
}

}  // namespace tovantra::staging
