#include "engine/types/value_compare.h"

namespace tovantra::engine {

namespace {

bool isNumeric(Value::Kind k) {
  return k == Value::Kind::Integer || k == Value::Kind::Float || k == Value::Kind::Logical ||
         k == Value::Kind::Date || k == Value::Kind::Time || k == Value::Kind::Timestamp;
}

template <typename T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareValues(const Value& a, const Value& b, bool caseInsensitive) {
  if (a.isNull() || b.isNull()) return threeWay(!a.isNull(), !b.isNull());
  if (isNumeric(a.kind()) && isNumeric(b.kind())) {
    if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer)
      return threeWay(a.rawInt(), b.rawInt());
    return threeWay(a.toDouble(), b.toDouble());
  }
  if (a.kind() == Value::Kind::Binary && b.kind() == Value::Kind::Binary)
    return threeWay(a.bytes(), b.bytes());
  const int c =
      a.toText().compare(b.toText(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return threeWay(c, 0);
}

}  // namespace tovantra::engine
