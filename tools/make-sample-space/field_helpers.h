#pragma once

#include "catalogue.h"

#include <initializer_list>

namespace tovantra::samplespace::fields {

using engine::FieldDef;
using engine::FieldType;

inline FieldDef alpha(const char* name, int width) {
  return {QString::fromLatin1(name), FieldType::Alpha, width};
}
inline FieldDef shortInt(const char* name) {
  return {QString::fromLatin1(name), FieldType::Short, 2};
}
inline FieldDef longInt(const char* name) {
  return {QString::fromLatin1(name), FieldType::Long, 4};
}
inline FieldDef autoInc(const char* name) {
  return {QString::fromLatin1(name), FieldType::AutoInc, 4};
}
inline FieldDef number(const char* name) {
  return {QString::fromLatin1(name), FieldType::Number, 8};
}
inline FieldDef money(const char* name) {
  return {QString::fromLatin1(name), FieldType::Money, 8};
}
inline FieldDef date(const char* name) {
  return {QString::fromLatin1(name), FieldType::Date, 4};
}
inline FieldDef time(const char* name) {
  return {QString::fromLatin1(name), FieldType::Time, 4};
}
inline FieldDef timestamp(const char* name) {
  return {QString::fromLatin1(name), FieldType::Timestamp, 8};
}
inline FieldDef logical(const char* name) {
  return {QString::fromLatin1(name), FieldType::Logical, 1};
}
// `leader` bytes of the text stay in the record; the rest goes to the blob file.
inline FieldDef memo(const char* name, int leader) {
  return {QString::fromLatin1(name), FieldType::Memo, leader + 10};
}

// A level 7 table of the application: its code page and language driver, the first `keyFields`
// fields forming the primary key.
inline TableDef table(const char* fileName, int keyFields, std::initializer_list<FieldDef> list) {
  TableDef def;
  def.fileName = QString::fromLatin1(fileName);
  def.schema.fields = list;
  def.schema.keyFields = keyFields;
  def.schema.level = 7;
  def.schema.codePage = kCodePage;
  def.schema.sortOrder = kSortOrder;
  return def;
}

}  // namespace tovantra::samplespace::fields
