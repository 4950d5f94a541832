// findKey against a plain walk over the records in the current index's order: the first record
// whose leading index fields equal the key, for keys present (with duplicates), absent, before the
// first and after the last, in ascending and descending indexes, with and without a filter.
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/types/value_compare.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

void writeGroups(const QString& folder) {
  TableSchema schema;
  schema.fields = {field("ID", FieldType::Long, 4), field("GRP", FieldType::Alpha, 10),
                   field("N", FieldType::Long, 4)};
  schema.keyFields = 1;
  std::vector<Record> rows;
  const int ns[] = {7, 3, 3, 9, 1, 7, 3, 12, 5, 9};
  const char* groups[] = {"b", "a", "B", "c", "a", "A", "b", "c", "a", "b"};
  for (int i = 0; i < 10; ++i)
    rows.push_back({Value::integer(i + 1), Value::text(QString::fromLatin1(groups[i])),
                    Value::integer(ns[i])});
  writeTable(QDir(folder).filePath(QStringLiteral("GROUPS.DB")), schema, std::move(rows));
}

// The ID of the first record, in view order, whose `fields` equal `key`.
std::optional<qint64> walk(Table& t, const QStringList& fields, const std::vector<Value>& key,
                           bool caseInsensitive) {
  for (t.first(); !t.eof(); t.next()) {
    bool equal = true;
    for (std::size_t k = 0; k < key.size() && equal; ++k)
      equal = compareValues(t.value(fields[int(k)]), key[k], caseInsensitive) == 0;
    if (equal) return t.asInteger(QStringLiteral("ID"));
  }
  return std::nullopt;
}

struct Order {
  const char* what;
  const char* indexName;        // a secondary index, or none
  const char* indexFieldNames;  // else these fields
  bool caseInsensitive;
  const char* filter;
};

}  // namespace

TEST(FindKey, FindsWhatAWalkInIndexOrderFinds) {
  QTemporaryDir dir;
  writeGroups(dir.path());
  Session session;
  Table t(session);
  t.setDatabaseName(dir.path());
  t.setTableName(QStringLiteral("GROUPS"));
  t.addIndex(QStringLiteral("ByNDown"), QStringLiteral("N"), {false, false, false, true});
  t.addIndex(QStringLiteral("ByGroupNoCase"), QStringLiteral("GRP;N"), {false, false, true, false});
  t.open();
  const Order orders[] = {
      {"primary key", "", nullptr, false, nullptr},
      {"fields GRP;N", nullptr, "GRP;N", false, nullptr},
      {"descending N", "ByNDown", nullptr, false, nullptr},
      {"GRP;N without case", "ByGroupNoCase", nullptr, true, nullptr},
      {"fields GRP;N, filtered", nullptr, "GRP;N", false, "N > 3"},
  };
  std::vector<std::vector<Value>> keys;
  for (int n = 0; n <= 13; ++n) keys.push_back({Value::integer(n)});
  for (const char* g : {"", "A", "a", "b", "B", "bb", "c", "d"}) {
    keys.push_back({Value::text(QString::fromLatin1(g))});
    for (int n : {1, 3, 5, 7, 8, 9, 12}) keys.push_back({Value::text(g), Value::integer(n)});
  }
  for (const Order& o : orders) {
    SCOPED_TRACE(o.what);
    if (o.indexName)
      t.setIndexName(QString::fromLatin1(o.indexName));
    else
      t.setIndexFieldNames(QString::fromLatin1(o.indexFieldNames));
    t.setFilter(o.filter ? QString::fromLatin1(o.filter) : QString());
    t.setFiltered(o.filter != nullptr);
    const QStringList fields = t.indexFieldNames().split(u';');
    for (const auto& key : keys) {
      const bool numeric = key[0].kind() == Value::Kind::Integer;
      if (numeric != (fields[0] != QStringLiteral("GRP"))) continue;  // keys of the index's type
      if (key.size() > std::size_t(fields.size())) continue;
      const auto expected = walk(t, fields, key, o.caseInsensitive);
      const bool found = t.findKey(key);
      EXPECT_EQ(found, expected.has_value()) << key[0].toText().toStdString();
      if (found && expected) {
        EXPECT_EQ(t.asInteger(QStringLiteral("ID")), *expected) << key[0].toText().toStdString();
      }
    }
  }
}
