#include "staging/row_copy.h"

namespace tovantra::staging {

using engine::FieldType;
using engine::Value;

Value StagedValue(const engine::FieldDef& def, const engine::Dataset& source,
                  const QString& column) {
  switch (def.type) {
    case FieldType::Alpha:
      return Value::text(source.asString(column).left(def.size));
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
      return Value::integer(source.asInteger(column));
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Bcd:
      return Value::number(source.asFloat(column));
    default:
      return source.value(column);
  }
}

void CopyRowByName(const engine::Dataset& source, engine::Table& staged,
                   const QStringList& computed) {
  const auto& defs = staged.fields();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (computed.contains(defs[i].name, Qt::CaseInsensitive)) continue;
    staged.setValue(int(i), StagedValue(defs[i], source, defs[i].name));
  }
}

QString TrimControls(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

}  // namespace tovantra::staging
