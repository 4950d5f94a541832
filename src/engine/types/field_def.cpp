#include "engine/types/field_def.h"

namespace tovantra::engine {

bool isKnownFieldType(std::uint8_t code) {
  switch (code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
      return true;
    default:
      return false;
  }
}

bool isTextType(FieldType type) {
  return type == FieldType::Alpha || type == FieldType::Memo;
}

bool isIntegerType(FieldType type) {
  return type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc;
}

bool isFloatType(FieldType type) {
  return type == FieldType::Number || type == FieldType::Money || type == FieldType::Bcd;
}

QString fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Alpha:
      return QStringLiteral("Alpha");
    case FieldType::Date:
      return QStringLiteral("Date");
    case FieldType::Short:
      return QStringLiteral("Short");
    case FieldType::Long:
      return QStringLiteral("Long");
    case FieldType::Money:
      return QStringLiteral("Money");
    case FieldType::Number:
      return QStringLiteral("Number");
    case FieldType::Logical:
      return QStringLiteral("Logical");
    case FieldType::Memo:
      return QStringLiteral("Memo");
    case FieldType::Blob:
      return QStringLiteral("BLOB");
    case FieldType::FmtMemo:
      return QStringLiteral("Formatted memo");
    case FieldType::Ole:
      return QStringLiteral("OLE");
    case FieldType::Graphic:
      return QStringLiteral("Graphic");
    case FieldType::Time:
      return QStringLiteral("Time");
    case FieldType::Timestamp:
      return QStringLiteral("Timestamp");
    case FieldType::AutoInc:
      return QStringLiteral("Autoincrement");
    case FieldType::Bcd:
      return QStringLiteral("BCD");
    case FieldType::Bytes:
      return QStringLiteral("Bytes");
  }
  return QStringLiteral("type 0x%1").arg(int(type), 2, 16, QLatin1Char('0'));
}

int fixedFieldSize(FieldType type) {
  switch (type) {
    case FieldType::Short:
      return 2;
    case FieldType::Logical:
      return 1;
    case FieldType::Money:
    case FieldType::Number:
    case FieldType::Timestamp:
      return 8;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Long:
    case FieldType::AutoInc:
      return 4;
    default:
      return 0;
  }
}

int minimumLevelFor(FieldType type) {
  switch (type) {
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::FmtMemo:
    case FieldType::Ole:
    case FieldType::Graphic:
      return 4;
    case FieldType::Long:
    case FieldType::Time:
    case FieldType::Timestamp:
    case FieldType::Logical:
    case FieldType::AutoInc:
    case FieldType::Bcd:
    case FieldType::Bytes:
      return 5;
    default:
      return 3;
  }
}

bool isByteOrderDriver(const QString& sortOrder) {
  return sortOrder.isEmpty() || sortOrder.contains(QLatin1String("ascii"), Qt::CaseInsensitive) ||
         sortOrder.startsWith(QLatin1String("DBWINUS"), Qt::CaseInsensitive);
}

int TableSchema::recordSize() const {
  int total = 0;
  for (const FieldDef& f : fields) total += f.recordBytes();
  return total;
}

int TableSchema::fieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return -1;
}

}  // namespace tovantra::engine
