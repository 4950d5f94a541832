#include "staging_tables.h"

#include "engine/table.h"
#include "staging/staging_tables.h"

namespace tovantra::exporting::testing {

namespace {

using engine::FieldDef;
using engine::FieldType;
using engine::Value;

FieldDef f(const char* name, FieldType type, int size = 0) {
  FieldDef def;
  def.name = QLatin1String(name);
  def.type = type;
  def.size = size ? size : engine::fixedFieldSize(type);
  return def;
}

Value txt(const QString& s) {
  return s.isEmpty() ? Value() : Value::text(s);
}

class Writer {
 public:
  Writer(engine::Session& session, const QString& folder, const char* name,
         std::vector<FieldDef> fields, int keyFields)
      : table_(session) {
    table_.setDatabaseName(folder);
    table_.setTableName(QLatin1String(name));
    table_.setFieldDefs(std::move(fields));
    table_.setKeyFieldCount(keyFields);
    table_.createTable();
    table_.open();
  }
  ~Writer() { table_.close(); }
  void add(const std::vector<Value>& values) {
    table_.append();
    for (std::size_t i = 0; i < values.size(); ++i) table_.setValue(int(i), values[i]);
    table_.post();
  }

 private:
  engine::Table table_;
};

void writeLocations(engine::Session& s, const QString& folder, const StagingData& d) {
  Writer w(s, folder, "XLOCATION",
           {f("PARENT", FieldType::Long), f("LOCATION", FieldType::Alpha, 30),
            f("LINK_LOC", FieldType::Long), f("LINK_LEVEL", FieldType::Short),
            f("DRAWING", FieldType::Alpha, 40), f("SECTION", FieldType::Alpha, 40),
            f("SCOPE", FieldType::Memo, 11), f("WIDEPATH", FieldType::Alpha, 250)},
           2);
  for (const LocationRow& r : d.locations)
    w.add({Value::integer(r.Parent), txt(r.Location), Value::integer(r.LinkLoc),
           Value::integer(r.Level), txt(r.Drawing), txt(r.Section), Value(), txt(r.WidePath)});
}

void writeItems(engine::Session& s, const QString& folder, const StagingData& d) {
  Writer w(s, folder, "XQVITEMS", staging::ItemFields(), 1);
  for (const ItemRow& r : d.items)
    w.add({Value::integer(r.LineId),
           Value::number(r.Qty),
           txt(r.Item),
           txt(r.Export),
           txt(r.Category),
           txt(r.Library),
           Value::number(r.Width),
           Value::number(r.Height),
           Value::number(r.Depth),
           Value::number(r.Weight),
           txt(r.G1),
           txt(r.G2),
           txt(r.G3),
           txt(QStringLiteral("None|None|None")),
           txt(r.Comments),
           txt(r.Reference),
           Value(),
           txt(QStringLiteral("Ph")),
           Value(),
           Value(),
           Value(),
           Value::integer(r.LinkLoc),
           Value::integer(r.LinkProd),
           Value::integer(r.LinkPhs),
           Value::integer(1)});
}

// The cost-line table's own fields first (the seventh replaced by the cost code), then the
// eighteen the staging adds.
void writeCosts(engine::Session& s, const QString& folder, const StagingData& d) {
  Writer w(s, folder, "XQVCOSTS",
           {f("LINK_QUANTIVCST", FieldType::Long), f("LINK_QUANTIVPRD", FieldType::Long),
            f("GRPTYPE", FieldType::Alpha, 1),     f("LINK_COST", FieldType::Long),
            f("ISEXTRA", FieldType::Logical),      f("QTY", FieldType::Number),
            f("GRPTYPE2", FieldType::Alpha, 2),    f("COST", FieldType::Money),
            f("WEIGHT", FieldType::Number),        f("QTY2", FieldType::Number),
            f("COST2", FieldType::Money),          f("UNITCOST", FieldType::Money),
            f("LIBRARY", FieldType::Alpha, 20),    f("CATEGORY", FieldType::Alpha, 20),
            f("LIBEXPORT", FieldType::Alpha, 20),  f("CATEXPORT", FieldType::Alpha, 20),
            f("DESCT", FieldType::Alpha, 60),      f("EXPORT", FieldType::Alpha, 40),
            f("UOM", FieldType::Alpha, 20),        f("WASTE", FieldType::Long),
            f("MATIMAGE1", FieldType::Alpha, 40),  f("MATIMAGE2", FieldType::Alpha, 40),
            f("MATDATE", FieldType::Date),         f("MATTIME", FieldType::Time),
            f("SUPPLIER", FieldType::Alpha, 40),   f("PHONE", FieldType::Alpha, 15),
            f("WEB", FieldType::Alpha, 80),        f("COC", FieldType::Alpha, 20)},
           1);
  qint32 id = 0;
  for (const CostRow& r : d.costs)
    w.add({Value::integer(++id),
           Value::integer(r.LineId),
           txt(r.GrpType),
           Value::integer(r.LinkCost),
           Value::logical(false),
           Value::number(r.Qty),
           txt(r.GrpType2),
           Value::number(r.Cost),
           Value::number(r.Weight),
           Value::number(r.Qty2),
           Value::number(r.Cost2),
           Value::number(r.UnitCost),
           txt(r.Library),
           txt(r.Category),
           txt(r.LibExport),
           txt(r.CatExport),
           txt(r.Desct),
           txt(r.Export),
           txt(r.Uom),
           r.Waste ? Value::integer(*r.Waste) : Value(),
           txt(r.MatImage1),
           txt(r.MatImage2),
           r.MatDate ? Value::date(*r.MatDate) : Value(),
           r.MatTime ? Value::time(*r.MatTime) : Value(),
           txt(r.Supplier),
           txt(r.Phone),
           txt(r.Web),
           txt(r.Coc)});
}

void writeOptions(engine::Session& s, const QString& folder, const StagingData& d) {
  Writer w(s, folder, "XQVOPTIONS", staging::OptionFields(), 2);
  for (const OptionRow& r : d.options)
    w.add({Value::integer(r.LineId), Value::integer(r.OptId), txt(r.Name),
           Value::number(r.OptValue), txt(r.OptStrValue), txt(r.Export)});
}

CostRow material(qint32 line, qint32 link, const char* desct, double qty, double cost,
                 std::optional<qint32> waste) {
  CostRow r{};
  r.LineId = line;
  r.GrpType = QStringLiteral("C");
  r.GrpType2 = QStringLiteral("M0");
  r.LinkCost = link;
  r.Qty = qty;
  r.Cost = cost;
  r.UnitCost = qty != 0 ? cost / qty : 0;
  r.Weight = 0.25;
  r.Library = QStringLiteral("Hardware");
  r.Category = QStringLiteral("Fittings");
  r.LibExport = QStringLiteral("HW");
  r.CatExport = QStringLiteral("FIT");
  r.Desct = QLatin1String(desct);
  r.Export = QStringLiteral("SKU-") + QString::number(link);
  r.Uom = QStringLiteral("ea");
  r.Waste = waste;
  return r;
}

CostRow labour(qint32 line, qint32 link, const char* code, double qty, double cost) {
  CostRow r{};
  r.LineId = line;
  r.GrpType = QStringLiteral("L");
  r.GrpType2 = QLatin1String(code);
  r.LinkCost = link;
  // A line of a higher level keeps its quantity and cost in the second pair.
  const bool level0 = r.GrpType2.endsWith(QLatin1Char('0'));
  r.Qty = level0 ? qty : 0;
  r.Cost = level0 ? cost : 0;
  r.Qty2 = level0 ? 0 : qty;
  r.Cost2 = level0 ? 0 : cost;
  r.UnitCost = 30;
  r.Library = QStringLiteral("Labour");
  r.Category = QStringLiteral("Carpentry");
  r.LibExport = QStringLiteral("LB");
  r.CatExport = QStringLiteral("CARP");
  r.Desct = QLatin1String("Install");
  r.Export = QStringLiteral("INS");
  r.Uom = QStringLiteral("hr");
  return r;
}

}  // namespace

void WriteStagingTables(engine::Session& session, const QString& folder, const StagingData& data) {
  writeLocations(session, folder, data);
  writeItems(session, folder, data);
  writeCosts(session, folder, data);
  writeOptions(session, folder, data);
}

StagingData SmallProject() {
  StagingData d;
  d.locations = {
      {0, 100, 0, QStringLiteral("Level 1"), QStringLiteral("A-101"), QStringLiteral("S1"),
       QStringLiteral("Level 1")},
      {100, 101, 1, QStringLiteral("Room 2"), QString(), QString(),
       QStringLiteral("Level 1\\Room 2")},
      {0, 102, 0, QStringLiteral("Annex"), QStringLiteral("B-200"), QString(),
       QStringLiteral("Annex")},
  };
  auto item = [](qint32 line, qint32 loc, qint32 phs, const char* name, double qty) {
    ItemRow r{};
    r.LineId = line;
    r.LinkLoc = loc;
    r.LinkPhs = phs;
    r.LinkProd = 500 + line;
    r.Item = QLatin1String(name);
    r.Export = QStringLiteral("P-") + QString::number(line);
    r.Library = QStringLiteral("Millwork");
    r.Category = QStringLiteral("Doors");
    r.Qty = qty;
    r.Width = 0.9;
    r.Height = 2.1;
    r.Depth = 0.05;
    r.Weight = 40.5;
    return r;
  };
  ItemRow door = item(1, 101, 10, "Door", 2);
  door.G1 = QStringLiteral("Wood");
  door.Comments = QStringLiteral("Left\thand");  // a tab inside a value
  door.Reference = QStringLiteral("R1");
  ItemRow bench = item(2, 101, 10, "Bench", 12.5);
  bench.G2 = QStringLiteral("Oak");
  bench.Comments = QStringLiteral("two\r\nlines");
  ItemRow wall = item(3, 100, 10, "Wall", 123456789012345678.0);
  wall.Width = 0.0001;
  wall.Height = 1e-5;
  wall.Depth = -2e-6;
  wall.Weight = 1e15;
  wall.Item = QString::fromUtf8("Wall \u00E9t\u00E9 \u0101");  // a-macron is not in the code page
  ItemRow stray = item(4, 999, 10, "Stray", 1);                // its location is not staged
  ItemRow annex = item(5, 102, 20, "Shelf", 3);
  d.items = {door, bench, wall, stray, annex};

  CostRow hingeDoor = material(1, 7001, "Hinge", 4, 10, 20);
  hingeDoor.MatDate = QDate(2005, 3, 7);
  hingeDoor.MatTime = QTime(14, 5);
  hingeDoor.Supplier = QStringLiteral("Acme");
  hingeDoor.Phone = QStringLiteral("555-0100");
  hingeDoor.Web = QStringLiteral("acme.example");
  hingeDoor.Coc = QStringLiteral("FSC");
  hingeDoor.MatImage1 = QStringLiteral("hinge.bmp");
  CostRow hingeBench = hingeDoor;
  hingeBench.LineId = 2;
  hingeBench.Qty = 2;
  hingeBench.Cost = 5;
  CostRow paint = material(2, 7002, "Paint", 8, 16, 0);
  CostRow board = material(3, 7003, "Board", 8, 80, 100);
  CostRow waste150 = material(3, 7004, "Offcut", 5, 1, 150);
  CostRow strayMat = material(4, 7001, "Hinge", 100, 250, 20);
  CostRow shelfMat = material(5, 7005, "Bracket", 2, 3, 0);
  d.costs = {hingeDoor,
             hingeBench,
             paint,
             board,
             waste150,
             strayMat,
             shelfMat,
             labour(1, 8001, "L0", 1.5, 45),
             labour(3, 8001, "L1", 3, 90),
             labour(5, 8002, "L0", 1, 30)};

  d.options = {
      {1, 1, QStringLiteral("Colour"), 0, QStringLiteral("Red"), QStringLiteral("CLR")},
      {1, 2, QStringLiteral("Finish"), 1.5, QStringLiteral("Matt"), QStringLiteral("FIN")},
      {3, 1, QStringLiteral("Colour"), 0, QString(), QStringLiteral("CLR")},
  };
  return d;
}

}  // namespace tovantra::exporting::testing
