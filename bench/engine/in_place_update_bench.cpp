// In-place updates against a whole rewrite: 2,000 records of a 20,000-record item-line table get
// a new quantity and comment one by one, each read back from disk, checked and synced before the
// next, beside writing the whole table once (also synced) in the same run.
//
// usage: bench_in_place_update [FOLDER]   (default: a temporary folder)
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "platform/malloc_tuning.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tovantra::engine;

namespace {

constexpr int kRecords = 20000;
constexpr int kUpdates = 2000;

TableSchema itemLineSchema() {
  TableSchema s;
  s.fields = {{QStringLiteral("Link_QuantivPrd"), FieldType::Long, 4},
              {QStringLiteral("Link_Loc"), FieldType::Long, 4},
              {QStringLiteral("Link_phs"), FieldType::Short, 2},
              {QStringLiteral("Qty"), FieldType::Number, 8},
              {QStringLiteral("Cost"), FieldType::Money, 8},
              {QStringLiteral("Comments"), FieldType::Alpha, 80},
              {QStringLiteral("Reference"), FieldType::Alpha, 60}};
  s.keyFields = 1;
  return s;
}

std::vector<Record> itemLines() {
  std::vector<Record> rows;
  for (int i = 0; i < kRecords; ++i)
    rows.push_back({Value::integer(i + 1), Value::integer(i % 2000), Value::integer(i % 50),
                    Value::number(i * 0.5), Value::number(i * 1.25),
                    Value::text(QStringLiteral("Item line %1 on the third floor").arg(i)),
                    Value::text(QStringLiteral("REF-%1").arg(i, 8, 10, QLatin1Char('0')))});
  return rows;
}

double seconds(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  tovantra::platform::preferHugePageMalloc(argv);
  QCoreApplication app(argc, argv);
  QTemporaryDir tmp;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
  const QString db = QDir(folder).filePath(QStringLiteral("ITEMLINE.DB"));
  const TableSchema schema = itemLineSchema();
  const std::vector<Record> rows = itemLines();

  QElapsedTimer clock;
  clock.start();
  writeTable(db, schema, rows);
  const double rewrite = seconds(clock);

  ParadoxTable table(db);
  clock.restart();
  for (int i = 0; i < kUpdates; ++i) {
    const auto record = std::uint32_t(i * (kRecords / kUpdates));
    table.updateRecord(record, {{3, Value::number(i + 0.25)},
                                {5, Value::text(QStringLiteral("Changed %1").arg(i))}});
  }
  const double updates = seconds(clock);

  std::printf("heap: %s\n", tovantra::platform::hugePageMallocActive() ? "huge pages" : "plain");
  std::printf("folder: %s\n", qUtf8Printable(folder));
  std::printf("whole rewrite of %d records: %8.2f ms (baseline)\n", kRecords, rewrite * 1e3);
  std::printf("%d in-place updates:         %8.2f ms  %6.3f ms each  ratio %.2f x baseline\n",
              kUpdates, updates * 1e3, updates * 1e3 / kUpdates, updates / rewrite);
  return 0;
}
