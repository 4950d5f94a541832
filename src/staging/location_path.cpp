#include "staging/location_path.h"

#include <set>

namespace tovantra::staging {

QString LocationPath(engine::Table& source, qint64 link) {
  // Making an index current re-sorts the table: only when it is not current already.
  if (source.indexName().compare(kLinkLocationIndex, Qt::CaseInsensitive) != 0)
    source.setIndexName(kLinkLocationIndex);
  if (!source.findKey({engine::Value::integer(link)})) return {};
  QString path = source.asString("NAME");
  std::set<qint64> visited{link};
  qint64 parent = source.asInteger("PARENT");
  while (source.findKey({engine::Value::integer(parent)})) {
    if (!visited.insert(parent).second) throw LocationCycle(parent);
    path = source.asString("NAME") + u'\\' + path;
    parent = source.asInteger("PARENT");
  }
  return path;
}

}  // namespace tovantra::staging
