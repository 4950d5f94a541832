// Changes the structure of an existing table in place, keeping its data: the caller names a
// database and a table, edits a working copy of its fields, and Execute hands the whole copy to
// the engine in one restructure.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovantra::engine {
class Session;
}

namespace tovantra::staging {

// Logical field types; the order (ordinal values 0 to 31) is part of the interface.
enum class TdBasePxFieldType : std::uint8_t {
  pxUnknown,
  pxAlpha,
  pxNumber,
  pxMoney,
  pxShort,
  pxLongInteger,
  pxBCD,
  pxDate,
  pxTime,
  pxTimestamp,
  pxMemo,
  pxFormattedMemo,
  pxGraphic,
  pxOLE,
  pxLogical,
  pxAutoincrement,
  pxBinary,
  pxBytes,
  dbCharacter,
  dbFloat,
  dbNumber,
  dbDate,
  dbMemo,
  dbLogical,
  dbOLE,
  dbBinary,
  dbLong,
  dbDateTime,
  dbDouble,
  dbAutoincrement,
  dbBytes,
  dbLock,
};

// The engine's physical type code of a logical type (0x101.. Paradox, 0x201.. dBASE); 0 for
// pxUnknown.
std::uint16_t PhysicalTypeCode(TdBasePxFieldType type);
// The logical type of a physical code; pxUnknown for a code that stands for none.
TdBasePxFieldType LogicalFieldType(std::uint16_t code);

// Parameters of one field. For pxAlpha, Length is the number of characters; for pxBCD, the
// number of decimal places.
class TFieldDesc {
 public:
  void Assign(const TFieldDesc& source) { *this = source; }

  QString Name;
  TdBasePxFieldType FieldType = TdBasePxFieldType::pxUnknown;
  std::uint16_t Length = 0;
  std::uint16_t Precision = 0;
};

// Parameters of one validity check. Only the required flag is carried for now.
class TValCheckDesc {
 public:
  void Assign(const TValCheckDesc& source) { *this = source; }

  bool Required = false;
};

// Operation code beside each descriptor of the working copy.
enum class TRestructureOp : std::uint32_t { Unchanged = 0, Add = 1, Modify = 3, Drop = 4 };

// One field of the working copy, in the form the restructure hands to the engine.
struct TFieldDescriptor {
  std::uint16_t FieldNumber = 0;  // the field's position when read; 0 for a new field
  QString Name;
  std::uint16_t PhysicalType = 0;
  std::uint16_t SubType = 0;
  std::int16_t Units1 = 0;  // characters of alpha and bytes fields, size of blob fields
  std::int16_t Units2 = 0;  // decimal places of BCD fields
  bool Required = false;    // the field's validity check asks for a value
};

class TRestructure;
using TFieldInappropriateEvent = std::function<void(TRestructure& sender, const TFieldDesc& field)>;

// Raised for the component's own failures ("Field index not in range", "Table could not be
// opened", ...); failures of the engine arrive as engine::EngineError.
class TRestructureError : public std::exception {
 public:
  explicit TRestructureError(QString message);
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::string utf8_;
};

class TRestructure {
 public:
  explicit TRestructure(engine::Session& session);
  virtual ~TRestructure();
  TRestructure(const TRestructure&) = delete;
  TRestructure& operator=(const TRestructure&) = delete;

  // The descriptor the field operations take the new field from. Assigning copies the given
  // values into the component's own descriptor; nullptr is ignored.
  TFieldDesc& Field() { return field_; }
  void setField(const TFieldDesc* field);
  TValCheckDesc& ValCheck() { return valCheck_; }
  void setValCheck(const TValCheckDesc* check);

  // An alias or a folder path; set it before TableName.
  const QString& DatabaseName() const { return databaseName_; }
  void setDatabaseName(const QString& name);
  // Setting it discards the working copy and reads the table's structure at once.
  const QString& TableName() const { return tableName_; }
  void setTableName(const QString& name);

  bool PackTable = true;
  // Leading fields that form the primary key after Execute; read from the table, 0 drops the key.
  std::uint16_t PrimaryIndexFieldCount = 0;
  TFieldInappropriateEvent OnFieldInappropriate;

  // Sets the descriptor's physical type code from the mapping table and its subtype to 0.
  virtual void SetPhysicalType(TFieldDescriptor& descriptor, TdBasePxFieldType type);
  // Whether Field.FieldType suits the table's type and level.
  virtual bool IsFieldTypeAllowed();
  // 1-based position of the field named `name` (without regard to case); 0 when absent.
  virtual int FieldIndex(const QString& name);
  // Field operations: positions are 1-based; the Boolean also adds or modifies the validity
  // check from ValCheck. Each does nothing while no table is named.
  virtual void AddField(bool addValCheck);
  virtual void InsertField(int pos, bool addValCheck);
  virtual void MoveField(int oldPos, int newPos);
  virtual void DeleteField(int pos);
  virtual void ModifyField(int pos, bool modifyValCheck);
  virtual void AddValCheck(const QString& fieldName);
  virtual void ModifyValCheck(const QString& fieldName);
  virtual void DeleteValCheck(const QString& fieldName);

  // Restructures the table from the working copy, then reads its structure again.
  void Execute();

  // The working copy, for callers that inspect it.
  bool HasWorkingCopy() const { return loaded_; }
  QString TableType() const { return tableType_; }  // "PARADOX" or "DBASE"
  int TableLevel() const { return tableLevel_; }
  bool HasPrimaryIndex() const { return hasPrimaryIndex_; }
  int FieldCount() const { return int(fields_.size()); }
  const TFieldDescriptor& FieldDescriptor(int pos) const;  // 1-based
  TRestructureOp FieldOperation(int pos) const;            // 1-based

 private:
  void readStructure();
  void discardWorkingCopy();
  TFieldDescriptor descriptorFromField();
  bool refuseInappropriateField();
  void checkPosition(int pos, int last, const char* message) const;

  engine::Session& session_;
  TFieldDesc field_;
  TValCheckDesc valCheck_;
  QString databaseName_, tableName_;
  bool loaded_ = false;
  QString tableType_;
  int tableLevel_ = 0;
  bool hasPrimaryIndex_ = false;
  std::vector<TFieldDescriptor> fields_;
  std::vector<TRestructureOp> operations_;
};

}  // namespace tovantra::staging
