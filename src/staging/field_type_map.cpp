#include "staging/field_type_map.h"

#include <array>
#include <utility>

namespace tovantra::staging {

namespace {

using T = TdBasePxFieldType;
using engine::FieldType;

// Every logical type but pxUnknown with its physical code; searched in both directions.
constexpr std::array<std::pair<T, std::uint16_t>, 31> kPhysicalCodes{{
    {T::pxAlpha, 0x101},  {T::pxNumber, 0x102},        {T::pxMoney, 0x103},
    {T::pxShort, 0x105},  {T::pxLongInteger, 0x10B},   {T::pxBCD, 0x111},
    {T::pxDate, 0x104},   {T::pxTime, 0x10C},          {T::pxTimestamp, 0x10D},
    {T::pxMemo, 0x106},   {T::pxFormattedMemo, 0x108}, {T::pxGraphic, 0x10A},
    {T::pxOLE, 0x109},    {T::pxLogical, 0x10E},       {T::pxAutoincrement, 0x10F},
    {T::pxBinary, 0x107}, {T::pxBytes, 0x110},         {T::dbCharacter, 0x201},
    {T::dbFloat, 0x206},  {T::dbNumber, 0x202},        {T::dbDate, 0x205},
    {T::dbMemo, 0x203},   {T::dbLogical, 0x204},       {T::dbOLE, 0x208},
    {T::dbBinary, 0x209}, {T::dbLong, 0x20B},          {T::dbDateTime, 0x20C},
    {T::dbDouble, 0x20D}, {T::dbAutoincrement, 0x20E}, {T::dbBytes, 0x20A},
    {T::dbLock, 0x207},
}};

constexpr std::array<std::pair<T, FieldType>, 17> kParadoxTypes{{
    {T::pxAlpha, FieldType::Alpha},
    {T::pxNumber, FieldType::Number},
    {T::pxMoney, FieldType::Money},
    {T::pxShort, FieldType::Short},
    {T::pxLongInteger, FieldType::Long},
    {T::pxBCD, FieldType::Bcd},
    {T::pxDate, FieldType::Date},
    {T::pxTime, FieldType::Time},
    {T::pxTimestamp, FieldType::Timestamp},
    {T::pxMemo, FieldType::Memo},
    {T::pxFormattedMemo, FieldType::FmtMemo},
    {T::pxGraphic, FieldType::Graphic},
    {T::pxOLE, FieldType::Ole},
    {T::pxLogical, FieldType::Logical},
    {T::pxAutoincrement, FieldType::AutoInc},
    {T::pxBinary, FieldType::Blob},
    {T::pxBytes, FieldType::Bytes},
}};

int paradoxLevel(T type) {
  switch (type) {
    case T::pxAlpha:
    case T::pxNumber:
    case T::pxMoney:
    case T::pxShort:
    case T::pxDate:
      return 3;
    case T::pxMemo:
    case T::pxFormattedMemo:
    case T::pxGraphic:
    case T::pxOLE:
    case T::pxBinary:
      return 4;
    case T::pxLongInteger:
    case T::pxBCD:
    case T::pxTime:
    case T::pxTimestamp:
    case T::pxLogical:
    case T::pxAutoincrement:
    case T::pxBytes:
      return 5;
    default:
      return 0;
  }
}

int dBaseLevel(T type) {
  switch (type) {
    case T::dbCharacter:
    case T::dbNumber:
    case T::dbDate:
    case T::dbMemo:
    case T::dbLogical:
      return 3;
    case T::dbFloat:
      return 4;
    case T::dbOLE:
    case T::dbBinary:
      return 5;
    case T::dbLong:
    case T::dbDateTime:
    case T::dbDouble:
    case T::dbAutoincrement:
    case T::dbBytes:
    case T::dbLock:
      return 7;
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t PhysicalTypeCode(TdBasePxFieldType type) {
  for (const auto& [logical, code] : kPhysicalCodes)
    if (logical == type) return code;
  return 0;
}

TdBasePxFieldType LogicalFieldType(std::uint16_t code) {
  for (const auto& [logical, physical] : kPhysicalCodes)
    if (physical == code) return logical;
  return T::pxUnknown;
}

std::optional<FieldType> ParadoxFieldType(TdBasePxFieldType type) {
  for (const auto& [logical, engineType] : kParadoxTypes)
    if (logical == type) return engineType;
  return std::nullopt;
}

TdBasePxFieldType LogicalFieldType(FieldType type) {
  for (const auto& [logical, engineType] : kParadoxTypes)
    if (engineType == type) return logical;
  return T::pxUnknown;
}

int MinimumTableLevel(const QString& tableType, TdBasePxFieldType type) {
  if (tableType == QLatin1String("PARADOX")) return paradoxLevel(type);
  if (tableType == QLatin1String("DBASE")) return dBaseLevel(type);
  return 0;
}

}  // namespace tovantra::staging
