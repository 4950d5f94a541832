// Every table the exporter opens exists in each project folder and in System, and carries the
// fields the exporter reads by name, in the types it reads them as.
#include "space_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tovantra::samplespace::testing;
using tovantra::engine::FieldType;

namespace {

// One table, named as readTable is given it, with the field names that table must have; a missing
// name fails the test without stopping it.
struct TableFields {
  const char* table;  // as the exporter spells it
  std::vector<const char*> fields;
};

// These are checked in each folder of kProjects, STDLIB included. The file names mix upper and
// lower case and extensions on purpose: readTable finds a table's file without regard to case, so
// these spellings exercise that lookup.
const std::vector<TableFields> kProjectTables{
    {"qntv_prd.db",
     {"Link_QuantivPrd",
      "Qty",
      "Width",
      "Height",
      "Depth",
      "Weight",
      "Comments",
      "Reference",
      "Link_Loc",
      "Link_Prod",
      "Link_phs",
      "Link_rev",
      "Link_Con",
      "Link_Fin",
      "Link_Hdw",
      "MatCost1",
      "MatCost2",
      "LabCost1",
      "LabCost2",
      "LabQty1",
      "LabQty2",
      "M1",
      "M2",
      "M3",
      "M4",
      "M5",
      "M6",
      "M7",
      "M8"}},
    {"QNTV_CST.db",
     {"LINK_QUANTIVPRD", "GRPTYPE", "LINK_COST", "ISEXTRA", "QTY", "COST", "WEIGHT", "QTY2"}},
    {"qntv_opt.db", {"Link_QuantivPrd", "Link_Symbol", "OptValue", "Str_Val"}},
    {"symbol.db", {"Link_Symbol", "Name", "Export"}},
    {"product.db",
     {"Link_Prod", "Desct", "Export", "SectionName", "Link_cat", "Type", "COST", "Link_uom"}},
    {"material.db",
     {"Link_mat", "Desct", "SKU", "Cost", "WASTE", "MatImage1", "MatImage2", "MatDate", "MatTime",
      "Supplier", "Link_cat", "Link_uom"}},
    {"prod_cat.db", {"Link_cat", "Name", "Link_lib", "Export"}},
    {"prod_lib.db", {"Link_lib", "Name", "Export"}},
    {"Uom.db", {"Link_uom", "Name"}},
    {"groups.db", {"Link_Group", "Name"}},
    {"phase.db", {"Link_Phs", "Name", "Desct", "Issue_Date", "End_Date"}},
    {"revision.db", {"Link_rev", "Name", "Desct"}},
    {"Location.db", {"LINK_LOC", "PARENT", "NAME", "LINK_LEVEL", "DRAWING", "SECTION", "SCOPE"}},
    {"Client.db",
     {"LinkClient", "Name", "MainContact", "Address", "City", "Prov", "Postal", "Phone", "Fax",
      "Web", "COC"}},
    {"Project.db", {"P_ESTIMATOR",   "TABLE_VER",           "CLOSING_DATE",       "CLOSING_TIME",
                    "PLAN_DATE",     "PROJECTED_STARTDATE", "PROJECTED_Duration", "BID_AMOUNT",
                    "COST_MATERIAL", "COST_LABOR",          "COST_MATERIAL2",     "COST_LABOR2",
                    "QTY_LABOR",     "QTY_LABOR2",          "COST_BUY",           "COST_ALLOW",
                    "COST_GC",       "MU_MATERIAL",         "MU_LABOR",           "MU_MATERIAL2",
                    "MU_LABOR2",     "MU_BUYOUT",           "MU_PROFIT",          "TAX1",
                    "TAX2",          "LINK_CONTACT1",       "LINK_CONTACT2",      "LINK_CONTACT3",
                    "LINK_CONTACT4"}},
};

// Tables of the System folder. "Projname" is written without an extension, the same way the
// invariants tests open it.
const std::vector<TableFields> kSystemTables{
    {"Projname", {"LongName", "ShortName", "Modified", "Password", "ReservedLibrary"}},
    {"Users.db", {"Fullname", "Title", "Mobile", "Email"}},
};

// The project folders of the small space. STDLIB must hold every table even though the invariants
// tests leave it out for having no item lines.
const char* const kProjects[] = {"OFFICEBLK", "OFFICEBLK2", "MAPLECLINIC", "STDLIB"};

// Reads each table once and checks every listed field on it. The scoped trace names the table, and
// the streamed field name completes the failure message, so a failure reads as project, table and
// field.
void expectFields(const QString& folder, const std::vector<TableFields>& tables) {
  for (const TableFields& t : tables) {
    SCOPED_TRACE(t.table);
    const TableData data = readTable(folder, QString::fromLatin1(t.table));
    for (const char* field : t.fields)
      EXPECT_TRUE(data.hasField(QString::fromLatin1(field))) << field;
  }
}

// Accepts any of the three integer types, so a check does not depend on which width the writer
// chose.
bool isInteger(FieldType t) {
  return t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc;
}
// Widens isInteger to fractional and money types, for fields the exporter reads only as numbers.
bool isNumeric(FieldType t) {
  return isInteger(t) || t == FieldType::Number || t == FieldType::Money;
}

}  // namespace

// Nested traces report a failure as project, then table, then field.
TEST(Catalogue, EveryProjectFolderHoldsEveryTableWithItsFields) {
  for (const char* project : kProjects) {
    SCOPED_TRACE(project);
    expectFields(projectFolder(QString::fromLatin1(project)), kProjectTables);
  }
}

// A single key field that is of type Alpha and comes first makes the user name the whole primary
// key. The registry test relies on this when it matches LASTUSER against column 0 of each row.
TEST(Catalogue, SystemTablesHoldTheirFieldsAndUsersIsKeyedOnTheUserName) {
  expectFields(systemFolder(), kSystemTables);
  const TableData users = readTable(systemFolder(), QStringLiteral("users"));
  EXPECT_EQ(users.schema.keyFields, 1);
  EXPECT_EQ(users.schema.fields.front().type, FieldType::Alpha);
}

// Each case pairs a field with a predicate over its stored type rather than one exact type, where
// the exporter accepts several.
TEST(Catalogue, FieldsHaveTheTypesTheExporterReadsThemAs) {
  struct Case {
    const char* table;
    const char* field;
    bool (*check)(FieldType);
  };
  // These lambdas capture nothing, so each converts to the plain function pointer stored in
  // Case::check.
  const auto alpha = [](FieldType t) { return t == FieldType::Alpha; };
  const auto memo = [](FieldType t) { return t == FieldType::Memo; };
  const auto date = [](FieldType t) { return t == FieldType::Date; };
  // All cases are read from OFFICEBLK only. COSTTYPE is checked here although it is absent from
  // kProjectTables, because only that project's cost table carries level codes.
  const Case cases[] = {
      {"qntv_prd", "Link_QuantivPrd", isInteger},
      {"qntv_prd", "Link_phs", isInteger},
      {"qntv_prd", "Qty", isNumeric},
      {"qntv_prd", "M8", isInteger},
      {"qntv_prd", "Reference", alpha},
      {"qntv_prd", "Comments", alpha},
      {"qntv_cst", "GRPTYPE", alpha},
      {"qntv_cst", "COSTTYPE", alpha},
      {"qntv_cst", "COST", isNumeric},
      {"qntv_opt", "OptValue", isNumeric},
      {"qntv_opt", "Str_Val", alpha},
      {"symbol", "Export", alpha},
      {"phase", "Issue_Date", date},
      {"phase", "End_Date", date},
      {"Location", "SCOPE", memo},
      {"Location", "PARENT", isInteger},
      {"Location", "LINK_LOC", isInteger},
      {"Client", "LinkClient", isInteger},
      {"Project", "LINK_CONTACT1", isInteger},
      {"Project", "MU_PROFIT", isInteger},
  };
  // Each case reopens its table. The ASSERT stops the test before a missing field's negative index
  // could be used to index fields.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    const TableData data =
        readTable(projectFolder(QStringLiteral("OFFICEBLK")), QString::fromLatin1(c.table));
    const int i = data.schema.fieldIndex(QString::fromLatin1(c.field));
    ASSERT_GE(i, 0);
    EXPECT_TRUE(c.check(data.schema.fields[std::size_t(i)].type));
  }
  // Upper-case spelling on purpose: the lookup ignores the case of the file name.
  const TableData projname = readTable(systemFolder(), QStringLiteral("PROJNAME.DB"));
  // Each entry is a field name with its Alpha width, e.g. Password must be an Alpha field of size
  // 10.
  for (const auto& [field, width] :
       {std::pair{"LongName", 40}, {"ShortName", 40}, {"Password", 10}}) {
    const int i = projname.schema.fieldIndex(QString::fromLatin1(field));
    ASSERT_GE(i, 0) << field;
    EXPECT_EQ(projname.schema.fields[std::size_t(i)].type, FieldType::Alpha) << field;
    EXPECT_EQ(projname.schema.fields[std::size_t(i)].size, width) << field;
  }
  // ReservedLibrary must be a Short; the invariants tests compare it with 1 to find the library
  // row.
  EXPECT_EQ(projname.schema.fields[std::size_t(projname.schema.fieldIndex("ReservedLibrary"))].type,
            FieldType::Short);
}

// The cost staging copies the cost-line table, replaces its seventh field by the level code and
// appends eighteen catalogue fields; the copy only works when neither collides.
TEST(Catalogue, CostLineTablesLeaveRoomForTheStagingColumns) {
  // Columns the staging appends to its copy. If any of them already existed in the cost table, the
  // copy would hold two fields of that name.
  const char* added[] = {"COST2",     "UNITCOST",  "LIBRARY", "CATEGORY", "LIBEXPORT",
                         "CATEXPORT", "DESCT",     "EXPORT",  "UOM",      "WASTE",
                         "MATIMAGE1", "MATIMAGE2", "MATDATE", "MATTIME",  "SUPPLIER",
                         "PHONE",     "WEB",       "COC",     "GRPTYPE2"};
  // Cost-table fields the staging carries over by name. The field in position seven is overwritten
  // by the level code, so it must not be one of these.
  const QStringList mapped{"LINK_QUANTIVPRD", "GRPTYPE", "LINK_COST", "ISEXTRA", "QTY", "COST",
                           "WEIGHT"};
  for (const char* project : kProjects) {
    SCOPED_TRACE(project);
    const TableData costs =
        readTable(projectFolder(QString::fromLatin1(project)), QStringLiteral("qntv_cst"));
    for (const char* field : added)
      EXPECT_FALSE(costs.hasField(QString::fromLatin1(field))) << field;
    // Guards the index 6 read below.
    ASSERT_GE(costs.schema.fields.size(), 7u);
    // Index 6 is the seventh field, the one the level code replaces. Names are compared
    // case-insensitively because the projects spell them differently.
    EXPECT_FALSE(mapped.contains(costs.schema.fields[6].name, Qt::CaseInsensitive))
        << costs.schema.fields[6].name.toStdString();
    // Key fields lead the schema, so the first keyFields entries are the key. Each must survive
    // the staging, or the copy would lose its key.
    for (int k = 0; k < costs.schema.keyFields; ++k)
      EXPECT_TRUE(mapped.contains(costs.schema.fields[std::size_t(k)].name, Qt::CaseInsensitive))
          << "key field " << costs.schema.fields[std::size_t(k)].name.toStdString()
          << " is not staged";
  }
}
