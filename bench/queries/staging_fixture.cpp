#include "staging_fixture.h"

#include "engine/paradox/table_writer.h"

#include <QDir>

namespace tovantra::bench {

using namespace tovantra::engine;

namespace {

FieldDef f(const char* name, FieldType type, int size = 0) {
  return FieldDef{QString::fromLatin1(name), type, size ? size : fixedFieldSize(type)};
}

TableSchema schemaOf(std::vector<FieldDef> fields, int keys) {
  TableSchema s;
  s.fields = std::move(fields);
  s.keyFields = keys;
  s.sortOrder = QStringLiteral("DBWINUS0");
  return s;
}

Value text(const QString& s) {
  return Value::text(s);
}

void writeLocations(const QString& dir, const StagingSize& n) {
  const TableSchema s =
      schemaOf({f("PARENT", FieldType::Long), f("LOCATION", FieldType::Alpha, 40),
                f("LINK_LOC", FieldType::Long), f("LINK_LEVEL", FieldType::Short),
                f("DRAWING", FieldType::Alpha, 40), f("SECTION", FieldType::Alpha, 40),
                f("SCOPE", FieldType::Memo, 11), f("WIDEPATH", FieldType::Alpha, 250)},
               2);
  std::vector<Record> rows;
  for (int i = 1; i <= n.locations; ++i) {
    const int parent = i <= 10 ? 0 : (i - 1) / 10;
    rows.push_back(
        {Value::integer(parent), text(QStringLiteral("Room %1").arg(i, 4, 10, QLatin1Char('0'))),
         Value::integer(i), Value::integer(i <= 10 ? 1 : 2),
         text(QStringLiteral("A-%1").arg(i % 40)), text(QStringLiteral("Section %1").arg(i % 7)),
         text(QStringLiteral("Scope of work for room %1").arg(i)),
         text(QStringLiteral("Building\\Floor %1\\Room %2").arg(i % 12).arg(i))});
  }
  writeTable(QDir(dir).filePath(QStringLiteral("xLocation.DB")), s, std::move(rows));
}

// Phase 1 gets the first phaseItems lines; the rest spread over the other phases.
int phaseOf(int line, const StagingSize& n) {
  return line <= n.phaseItems ? 1 : 2 + line % (n.phases - 1);
}

void writeItems(const QString& dir, const StagingSize& n) {
  const TableSchema s = schemaOf({f("LINEID", FieldType::Long),
                                  f("LINK_LOC", FieldType::Long),
                                  f("LINK_PHS", FieldType::Long),
                                  f("LINK_PROD", FieldType::Long),
                                  f("ITEM", FieldType::Alpha, 50),
                                  f("EXPORT", FieldType::Alpha, 20),
                                  f("SECTIONNAME", FieldType::Alpha, 40),
                                  f("SPECIFICATION", FieldType::Alpha, 40),
                                  f("QTY", FieldType::Number),
                                  f("WIDTH", FieldType::Number),
                                  f("HEIGHT", FieldType::Number),
                                  f("DEPTH", FieldType::Number),
                                  f("WEIGHT", FieldType::Number),
                                  f("COMMENTS", FieldType::Alpha, 60),
                                  f("REFERENCE", FieldType::Alpha, 40),
                                  f("PHASE", FieldType::Alpha, 20),
                                  f("CATEGORY", FieldType::Alpha, 40),
                                  f("LIBRARY", FieldType::Alpha, 40),
                                  f("G1", FieldType::Alpha, 25),
                                  f("G2", FieldType::Alpha, 25),
                                  f("G3", FieldType::Alpha, 25)},
                                 1);
  std::vector<Record> rows;
  for (int i = 1; i <= n.items; ++i) {
    const int phase = phaseOf(i, n);
    rows.push_back({Value::integer(i),
                    Value::integer(1 + (i * 7) % n.locations),
                    Value::integer(phase),
                    Value::integer(1 + i % 300),
                    text(QStringLiteral("Product %1").arg(i % 300)),
                    text(QStringLiteral("P%1").arg(i % 300)),
                    text(QStringLiteral("Section %1").arg(i % 9)),
                    text(QStringLiteral("Spec %1").arg(i % 25)),
                    Value::number(1 + i % 5),
                    Value::number(900),
                    Value::number(2100),
                    Value::number(45),
                    Value::number(12.5),
                    text(QStringLiteral("Comment %1").arg(i)),
                    text(QStringLiteral("REF-%1").arg(i)),
                    text(QStringLiteral("Phase %1").arg(phase)),
                    text(QStringLiteral("Category %1").arg(i % 30)),
                    text(QStringLiteral("Library %1").arg(i % 4)),
                    i % 3 ? text(QStringLiteral("Group %1").arg(i % 11)) : Value(),
                    Value(),
                    Value()});
  }
  writeTable(QDir(dir).filePath(QStringLiteral("xQvItems.DB")), s, std::move(rows));
}

void writeCosts(const QString& dir, const StagingSize& n) {
  const TableSchema s =
      schemaOf({f("LINK_QUANTIVPRD", FieldType::Long), f("GRPTYPE", FieldType::Alpha, 1),
                f("GRPTYPE2", FieldType::Alpha, 2),    f("LINK_COST", FieldType::Long),
                f("LIBRARY", FieldType::Alpha, 40),    f("CATEGORY", FieldType::Alpha, 40),
                f("LIBEXPORT", FieldType::Alpha, 10),  f("CATEXPORT", FieldType::Alpha, 10),
                f("QTY", FieldType::Number),           f("QTY2", FieldType::Number),
                f("COST", FieldType::Money),           f("COST2", FieldType::Money),
                f("UOM", FieldType::Alpha, 10),        f("DESCT", FieldType::Alpha, 60),
                f("EXPORT", FieldType::Alpha, 20),     f("UNITCOST", FieldType::Money),
                f("WASTE", FieldType::Number),         f("WEIGHT", FieldType::Number),
                f("MATDATE", FieldType::Date),         f("MATTIME", FieldType::Time),
                f("MATIMAGE1", FieldType::Alpha, 40),  f("MATIMAGE2", FieldType::Alpha, 40),
                f("SUPPLIER", FieldType::Alpha, 40),   f("PHONE", FieldType::Alpha, 15),
                f("WEB", FieldType::Alpha, 40),        f("COC", FieldType::Alpha, 20)},
               0);
  std::vector<Record> rows;
  for (int i = 1; i <= n.items; ++i) {
    for (int c = 0; c < n.costsPerItem; ++c) {
      const bool labour = c % 2 == 1;
      const int cost = labour ? 1 + (i + c) % 40 : 1 + (i * 3 + c) % 500;
      rows.push_back(
          {Value::integer(i),
           text(labour ? QStringLiteral("L") : QStringLiteral("C")),
           text(labour ? QStringLiteral("L%1").arg(c % 2) : QStringLiteral("C%1").arg(c % 2)),
           Value::integer(cost),
           text(QStringLiteral("Library %1").arg(cost % 4)),
           text(QStringLiteral("Category %1").arg(cost % 30)),
           text(QStringLiteral("LX%1").arg(cost % 4)),
           text(QStringLiteral("CX%1").arg(cost % 30)),
           Value::number(1 + c),
           Value::number(0.5 * c),
           Value::number(10.0 * (c + 1)),
           Value::number(2.5 * c),
           text(QStringLiteral("ea")),
           text(QStringLiteral("Cost item %1").arg(cost)),
           text(QStringLiteral("X%1").arg(cost)),
           Value::number(10),
           Value::number(labour ? 0 : 5),
           Value::number(1.5),
           labour ? Value() : Value::date(QDate(2026, 1, 1 + cost % 28)),
           Value(),
           Value(),
           Value(),
           labour ? Value() : text(QStringLiteral("Supplier %1").arg(cost % 15)),
           Value(),
           Value(),
           Value()});
    }
  }
  writeTable(QDir(dir).filePath(QStringLiteral("xQvCosts.DB")), s, std::move(rows));
}

void writeOptions(const QString& dir, const StagingSize& n) {
  const TableSchema s =
      schemaOf({f("LINEID", FieldType::Long), f("OPTID", FieldType::Long),
                f("NAME", FieldType::Alpha, 20), f("OPTVALUE", FieldType::Number),
                f("OPTSTRVALUE", FieldType::Alpha, 40), f("EXPORT", FieldType::Alpha, 40)},
               0);
  std::vector<Record> rows;
  for (int i = 1; i <= n.items; ++i)
    for (int o = 0; o < n.optionsPerItem; ++o)
      rows.push_back({Value::integer(i), Value::integer(o + 1),
                      text(QStringLiteral("Option %1").arg(o)), Value::number(o * 1.5),
                      text(QStringLiteral("Value %1").arg(i % 5)),
                      text(QStringLiteral("OPT%1").arg(o))});
  writeTable(QDir(dir).filePath(QStringLiteral("xQvOptions.DB")), s, std::move(rows));
}

}  // namespace

void writeStagingTables(const QString& folder, const StagingSize& size) {
  writeLocations(folder, size);
  writeItems(folder, size);
  writeCosts(folder, size);
  writeOptions(folder, size);
}

}  // namespace tovantra::bench
