#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tovantra::engine {

// Paradox field type codes, as stored in a table header's field descriptors.
enum class FieldType : std::uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Money = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Blob = 0x0D,
  FmtMemo = 0x0E,
  Ole = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoInc = 0x16,
  Bcd = 0x17,
  Bytes = 0x18,
};

bool isKnownFieldType(std::uint8_t code);
// Memo, formatted memo, BLOB, OLE, graphic: the codes 0x0C..0x10.
inline bool isBlobType(FieldType type) {
  return std::uint8_t(type) >= 0x0C && std::uint8_t(type) <= 0x10;
}
bool isTextType(FieldType type);        // alpha and memo: text in the table's code page
bool isIntegerType(FieldType type);     // short, long, autoincrement
bool isFloatType(FieldType type);       // number, money, BCD
QString fieldTypeName(FieldType type);  // "Alpha", "Long", ... for messages and dumps
// Bytes of the types whose size is fixed (short 2, logical 1, money/number/timestamp 8, the others
// of date, time, long and autoincrement 4); 0 for alpha, bytes, BCD and blob types.
int fixedFieldSize(FieldType type);
// Lowest table level (3, 4, 5, 7) whose file format can hold the type.
int minimumLevelFor(FieldType type);

// One field of a table. `size` is the header's size byte: the width for alpha and bytes, leader
// plus 10 for blob fields, the number of decimals for BCD, and the fixed width for the rest.
struct FieldDef {
  QString name;
  FieldType type = FieldType::Alpha;
  int size = 0;
  bool required = false;  // the family's validity checks ask for a value in every record

  // Bytes the field takes in a record (BCD always 17, whatever its decimals).
  int recordBytes() const { return type == FieldType::Bcd ? 17 : size; }
};

// Whether a language driver, named as a table header stores it, orders alpha keys by code-page
// byte: Paradox's 'ascii' drivers ("ascii", also the default when none is named) and the ANSI
// one ("DBWINUS0"). Every other driver orders by dictionary, case and accents only breaking ties.
bool isByteOrderDriver(const QString& sortOrder);

// A table's structure as the engine sees it, independent of the file that holds it.
struct TableSchema {
  std::vector<FieldDef> fields;
  int keyFields = 0;    // leading fields that form the primary key; 0 = unkeyed
  int level = 7;        // 3, 4, 5 or 7
  int codePage = 1252;  // code page of alpha and memo text; 0 = none stored
  QString sortOrder;    // language driver name as stored ("ascii", "ANSIINTL", ...)

  int recordSize() const;
  bool sortsByByte() const { return isByteOrderDriver(sortOrder); }
  // Index of the field named `name`, compared without regard to case; -1 when absent.
  int fieldIndex(const QString& name) const;
};

}  // namespace tovantra::engine
