// Records of the project's locations, item lines, cost lines, options and header, and the list of
// every project table with its records.
#include "encode.h"

namespace tovantra::samplespace {

namespace encode {

using engine::Record;
using engine::TableSchema;
using engine::Value;

Records locationRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int parent = b.at("PARENT"), name = b.at("NAME"), id = b.at("LINK_LOC"),
            level = b.at("LINK_LEVEL"), drawing = b.at("DRAWING"), section = b.at("SECTION"),
            scope = b.at("SCOPE");
  return rows(b, c.locations, [&](Record& r, const Location& l) {
    r[parent] = integer(l.parent);
    r[name] = text(l.name);
    r[id] = integer(l.id);
    r[level] = integer(l.level);
    r[drawing] = text(l.drawing);
    r[section] = text(l.section);
    r[scope] = text(l.scope);
  });
}

Records itemLineRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int id = b.at("Link_QuantivPrd"), prod = b.at("Link_Prod"), loc = b.at("Link_Loc"),
            phs = b.at("Link_phs"), rev = b.at("Link_rev"), qty = b.at("Qty"),
            width = b.at("Width"), height = b.at("Height"), depth = b.at("Depth"),
            weight = b.at("Weight"), comments = b.at("Comments"), ref = b.at("Reference"),
            m1 = b.at("M1"), markup = b.at("Markup"), modified = b.at("Modified");
  const int groups[] = {b.at("Link_Con"), b.at("Link_Fin"), b.at("Link_Hdw")};
  const int mat[] = {b.at("MatCost1"), b.at("MatCost2")},
            lab[] = {b.at("LabCost1"), b.at("LabCost2")},
            labQty[] = {b.at("LabQty1"), b.at("LabQty2")};
  // An unsized product leaves the dimensions blank.
  auto size = [](double v) { return v > 0 ? number(v) : Value(); };
  return rows(b, c.items, [&](Record& r, const ItemLine& i) {
    r[id] = integer(i.id);
    r[prod] = integer(i.product);
    r[loc] = integer(i.location);
    r[phs] = integer(i.phase);
    r[rev] = integer(i.revision);
    for (std::size_t k = 0; k < 3; ++k) r[groups[k]] = link(i.groups[k]);
    r[qty] = number(i.qty);
    r[width] = size(i.width);
    r[height] = size(i.height);
    r[depth] = size(i.depth);
    r[weight] = number(i.weight);
    r[comments] = text(i.comments);
    r[ref] = text(i.reference);
    for (std::size_t k = 0; k < 2; ++k) {
      r[mat[k]] = number(i.matCost[k]);
      r[lab[k]] = number(i.labCost[k]);
      r[labQty[k]] = number(i.labQty[k]);
    }
    if (i.milestone1) r[m1] = integer(1);
    r[markup] = integer(i.markup);
    r[modified] = Value::timestamp(i.modified);
  });
}

Records costLineRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int item = b.at("LINK_QUANTIVPRD"), grp = b.at("GRPTYPE"), cost = b.at("LINK_COST"),
            extra = b.at("ISEXTRA"), qty = b.at("QTY"), amount = b.at("COST"),
            factor = b.at("FACTOR"), weight = b.at("WEIGHT");
  const int costType = b.has("COSTTYPE") ? b.at("COSTTYPE") : -1;
  return rows(b, c.costs, [&](Record& r, const CostLine& l) {
    r[item] = integer(l.item);
    r[grp] = text(l.labour ? QStringLiteral("L") : QStringLiteral("C"));
    r[cost] = integer(l.link);
    r[extra] = Value::logical(l.extra);
    r[qty] = number(l.qty);
    r[amount] = number(l.cost);
    r[factor] = number(l.factor);
    if (!l.labour) r[weight] = number(l.weight);
    if (costType >= 0)
      r[costType] = text(QStringLiteral("%1%2").arg(l.labour ? 'L' : 'M').arg(l.level));
  });
}

Records optionRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const int item = b.at("Link_QuantivPrd"), symbol = b.at("Link_Symbol"), value = b.at("OptValue"),
            str = b.at("Str_Val"), seq = b.at("Seq");
  return rows(b, c.options, [&](Record& r, const Option& o) {
    r[item] = integer(o.item);
    r[symbol] = integer(o.symbol);
    r[value] = number(o.value);
    r[str] = text(o.text);
    r[seq] = integer(o.seq);
  });
}

Records headerRecords(const TableSchema& s, const ProjectContent& c) {
  const RowBuilder b(s);
  const ProjectHeader& h = c.header;
  Record r = b.blank();
  r[b.at("PROJ_NAME")] = text(h.name);
  r[b.at("P_ESTIMATOR")] = text(h.estimator);
  r[b.at("TABLE_VER")] = text(h.tableVersion);
  r[b.at("CLOSING_DATE")] = date(h.closingDate);
  if (h.closingTime) r[b.at("CLOSING_TIME")] = Value::time(*h.closingTime);
  r[b.at("PLAN_DATE")] = date(h.planDate);
  r[b.at("PROJECTED_STARTDATE")] = date(h.startDate);
  r[b.at("PROJECTED_Duration")] = integer(h.duration);
  r[b.at("BID_AMOUNT")] = number(h.bid);
  const std::pair<const char*, double> amounts[] = {{"COST_MATERIAL", h.costMaterial},
                                                    {"COST_LABOR", h.costLabor},
                                                    {"COST_MATERIAL2", h.costMaterial2},
                                                    {"COST_LABOR2", h.costLabor2},
                                                    {"QTY_LABOR", h.qtyLabor},
                                                    {"QTY_LABOR2", h.qtyLabor2},
                                                    {"COST_BUY", h.costBuy},
                                                    {"COST_ALLOW", h.costAllow},
                                                    {"COST_GC", h.costGc},
                                                    {"TAX1", h.tax1},
                                                    {"TAX2", h.tax2}};
  for (const auto& [name, v] : amounts) r[b.at(name)] = number(v);
  const std::pair<const char*, int> markups[] = {
      {"MU_MATERIAL", h.muMaterial}, {"MU_LABOR", h.muLabor},   {"MU_MATERIAL2", h.muMaterial2},
      {"MU_LABOR2", h.muLabor2},     {"MU_BUYOUT", h.muBuyout}, {"MU_PROFIT", h.muProfit}};
  for (const auto& [name, v] : markups) r[b.at(name)] = integer(v);
  const char* contacts[] = {"LINK_CONTACT1", "LINK_CONTACT2", "LINK_CONTACT3", "LINK_CONTACT4"};
  for (std::size_t k = 0; k < 4; ++k) r[b.at(contacts[k])] = link(h.contacts[k]);
  r[b.at("NOTES")] = text(h.notes);
  return {r};
}

}  // namespace encode

std::vector<TableContent> projectTableContents(const ProjectContent& c, CostTypeField costType) {
  using Encoder = Records (*)(const engine::TableSchema&, const ProjectContent&);
  const std::pair<TableDef, Encoder> tables[] = {{itemLineTable(), encode::itemLineRecords},
                                                 {costLineTable(costType), encode::costLineRecords},
                                                 {optionTable(), encode::optionRecords},
                                                 {symbolTable(), encode::symbolRecords},
                                                 {productTable(), encode::productRecords},
                                                 {materialTable(), encode::materialRecords},
                                                 {categoryTable(), encode::categoryRecords},
                                                 {libraryTable(), encode::libraryRecords},
                                                 {unitTable(), encode::unitRecords},
                                                 {groupTable(), encode::groupRecords},
                                                 {phaseTable(), encode::phaseRecords},
                                                 {revisionTable(), encode::revisionRecords},
                                                 {locationTable(), encode::locationRecords},
                                                 {clientTable(), encode::clientRecords},
                                                 {projectHeaderTable(), encode::headerRecords}};
  std::vector<TableContent> out;
  for (const auto& [def, encoder] : tables) out.push_back({def, encoder(def.schema, c)});
  return out;
}

}  // namespace tovantra::samplespace
