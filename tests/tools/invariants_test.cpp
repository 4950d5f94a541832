// What the exporter relies on in a project space, checked on the tables as written: links that
// join, coded values, the location tree, the catalogue rows.
#include "space_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace tovantra::samplespace::testing;
using tovantra::engine::Value;

namespace {

// STDLIB is left out because only these three projects hold item and cost lines.
const char* const kProjectsWithLines[] = {"OFFICEBLK", "OFFICEBLK2", "MAPLECLINIC"};

// The set of a field's values as integers over all rows; repeated values collapse to one.
QSet<qint64> keys(const TableData& t, const char* field) {
  QSet<qint64> out;
  for (std::size_t r = 0; r < t.rows.size(); ++r) out.insert(t.at(r, field).toInt());
  return out;
}

// Opens a table of one project folder in the small space.
TableData table(const char* project, const char* name) {
  return readTable(projectFolder(QString::fromLatin1(project)), QString::fromLatin1(name));
}

// A link the exporter joins on inner: every value must find its row.
void expectLinks(const TableData& from, const char* field, const QSet<qint64>& targets) {
  // An empty source table passes. Each row whose value has no target is reported with its field,
  // value and row.
  for (std::size_t r = 0; r < from.rows.size(); ++r)
    EXPECT_TRUE(targets.contains(from.at(r, field).toInt()))
        << field << " " << from.at(r, field).toInt() << " in row " << r;
}

}  // namespace

// Titles must be unique ignoring case, and every ReservedLibrary flag must be set. Exactly one row
// must have flag 1 and be the library, and exactly one row must have no folder, which cannot be
// the library. For example, four project rows, one of them without a folder, give 4 − 1 = 3, which
// is enough.
TEST(Invariants, ProjectCatalogueHasOneLibraryAndOneRowWithoutFolder) {
  const TableData projname = readTable(systemFolder(), QStringLiteral("Projname"));
  int libraries = 0, missing = 0, projects = 0;
  QSet<QString> titles;
  for (std::size_t r = 0; r < projname.rows.size(); ++r) {
    const QString title = projname.at(r, "LongName").toText();
    // Titles are lowered before comparing, so "Office" and "OFFICE" count as duplicates.
    EXPECT_FALSE(titles.contains(title.toLower())) << title.toStdString();
    titles.insert(title.toLower());
    const bool library = projname.at(r, "ReservedLibrary").toInt() == 1;
    EXPECT_FALSE(projname.at(r, "ReservedLibrary").isNull())
        << "a blank flag hides the row from the catalogue query";
    const QString folder =
        QDir(smallSpace())
            .filePath(QStringLiteral("Projects/") + projname.at(r, "ShortName").toText());
    libraries += library ? 1 : 0;
    projects += library ? 0 : 1;
    // A ShortName with no folder under Projects counts as the single missing row.
    if (!QFileInfo(folder).isDir()) {
      EXPECT_FALSE(library);
      ++missing;
    }
  }
  EXPECT_EQ(libraries, 1);
  EXPECT_EQ(missing, 1);
  EXPECT_GE(projects - missing, 3);
}

// A row is full only when all four details are non-null, and bare when Fullname alone is null. The
// space must have at least one of each.
TEST(Invariants, UsersWithAndWithoutDetails) {
  const TableData users = readTable(systemFolder(), QStringLiteral("Users.db"));
  int full = 0, bare = 0;
  for (std::size_t r = 0; r < users.rows.size(); ++r) {
    const bool all = !users.at(r, "Fullname").isNull() && !users.at(r, "Title").isNull() &&
                     !users.at(r, "Mobile").isNull() && !users.at(r, "Email").isNull();
    full += all ? 1 : 0;
    bare += users.at(r, "Fullname").isNull() ? 1 : 0;
  }
  EXPECT_GE(full, 1);
  EXPECT_GE(bare, 1);
}

// Every cost line must point to an item line. GRPTYPE "C" points into material and any other kind
// into product. The kinds seen must be exactly C and L.
TEST(Invariants, CostLinesBelongToItemLinesAndPointIntoTheRightCatalogue) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData costs = table(project, "qntv_cst");
    const QSet<qint64> items = keys(table(project, "qntv_prd"), "Link_QuantivPrd");
    const QSet<qint64> materials = keys(table(project, "material"), "Link_mat");
    const QSet<qint64> products = keys(table(project, "product"), "Link_Prod");
    expectLinks(costs, "LINK_QUANTIVPRD", items);
    QHash<QString, int> kinds;
    for (std::size_t r = 0; r < costs.rows.size(); ++r) {
      const QString kind = costs.at(r, "GRPTYPE").toText();
      ++kinds[kind];
      // For example, an "L" row with LINK_COST 7 passes only if product holds a Link_Prod of 7.
      const QSet<qint64>& targets = kind == QLatin1String("C") ? materials : products;
      EXPECT_TRUE(targets.contains(costs.at(r, "LINK_COST").toInt()))
          << kind.toStdString() << " row " << r;
    }
    EXPECT_EQ(QSet<QString>(kinds.keyBegin(), kinds.keyEnd()), (QSet<QString>{"C", "L"}));
  }
}

// In OFFICEBLK every COSTTYPE is two characters long, starting with M on "C" rows and L otherwise.
// Together the rows must show all four codes M0, M1, L0 and L1, and no others.
TEST(Invariants, LevelCodesOnlyWhereTheProjectHasThem) {
  const TableData withCodes = table("OFFICEBLK", "qntv_cst");
  ASSERT_TRUE(withCodes.hasField(QStringLiteral("COSTTYPE")));
  QSet<QString> seen;
  for (std::size_t r = 0; r < withCodes.rows.size(); ++r) {
    const QString code = withCodes.at(r, "COSTTYPE").toText();
    ASSERT_EQ(code.size(), 2) << "row " << r;
    EXPECT_EQ(code[0], withCodes.at(r, "GRPTYPE").toText() == QLatin1String("C") ? u'M' : u'L')
        << "row " << r;
    seen.insert(code);
  }
  EXPECT_EQ(seen, (QSet<QString>{"M0", "M1", "L0", "L1"}));

  // OFFICEBLK2 has no COSTTYPE. A labour line that links to an unknown product gets an empty type
  // from types.value, which would make the set comparison fail.
  EXPECT_FALSE(table("OFFICEBLK2", "qntv_cst").hasField(QStringLiteral("COSTTYPE")));
  // Without level codes the labour lines take their product's type as code.
  const TableData costs = table("OFFICEBLK2", "qntv_cst"),
                  products = table("OFFICEBLK2", "product");
  QHash<qint64, QString> types;
  for (std::size_t r = 0; r < products.rows.size(); ++r)
    types.insert(products.at(r, "Link_Prod").toInt(), products.at(r, "Type").toText());
  QSet<QString> labourCodes;
  for (std::size_t r = 0; r < costs.rows.size(); ++r)
    if (costs.at(r, "GRPTYPE").toText() == QLatin1String("L"))
      labourCodes.insert(types.value(costs.at(r, "LINK_COST").toInt()));
  EXPECT_EQ(labourCodes, (QSet<QString>{"L0", "L1"}));
}

// LINK_LOC must be unique, and so must each (parent, name) pair. A location's depth is counted by
// walking PARENT up to 0 and must equal its LINK_LEVEL. The deepest location must be at level 4.
TEST(Invariants, LocationsFormATreeFourLevelsDeep) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData locations = table(project, "Location");
    QHash<qint64, qint64> parent;
    QHash<qint64, qint64> level;
    QSet<QPair<qint64, QString>> names;
    for (std::size_t r = 0; r < locations.rows.size(); ++r) {
      const qint64 id = locations.at(r, "LINK_LOC").toInt();
      EXPECT_FALSE(parent.contains(id)) << "link " << id << " twice";
      parent.insert(id, locations.at(r, "PARENT").toInt());
      level.insert(id, locations.at(r, "LINK_LEVEL").toInt());
      // parent.value(id) is the PARENT just stored for this row.
      const QPair<qint64, QString> name{parent.value(id), locations.at(r, "NAME").toText()};
      EXPECT_FALSE(names.contains(name)) << name.second.toStdString();
      names.insert(name);
    }
    int deepest = 0;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
      int depth = 1;
      // A root, whose parent is 0, has depth 1, and its child has depth 2. Capping depth at the
      // number of locations makes a cycle end the walk instead of looping forever.
      for (qint64 up = it.value(); up != 0 && depth <= parent.size(); up = parent.value(up, 0)) {
        ASSERT_TRUE(parent.contains(up)) << "parent " << up << " of " << it.key();
        ++depth;
      }
      // A depth above the location count can only come from the walk going round a cycle.
      ASSERT_LE(depth, parent.size()) << "cycle through " << it.key();
      EXPECT_EQ(level.value(it.key()), depth) << "location " << it.key();
      deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, 4);
  }
}

// OFFICEBLK must have at least one null SCOPE and at least one SCOPE longer than 40 characters;
// these longer texts are counted as inBlobFile.
TEST(Invariants, ScopeMemosRangeFromBlankToLongerThanTheRecordKeeps) {
  const TableData locations = table("OFFICEBLK", "Location");
  int blank = 0, inBlobFile = 0;
  for (std::size_t r = 0; r < locations.rows.size(); ++r) {
    const Value& scope = locations.at(r, "SCOPE");
    blank += scope.isNull() ? 1 : 0;
    inBlobFile += scope.toText().size() > 40 ? 1 : 0;
  }
  EXPECT_GT(blank, 0);
  EXPECT_GT(inBlobFile, 0);
}

// Item lines must join product, phase, revision and Location. A group slot that is null or 0 means
// no group; any other value must be a group. At least one item line must use no group in any slot.
TEST(Invariants, ItemLinesJoinTheirCatalogueAndSomeHaveNoGroups) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData items = table(project, "qntv_prd");
    expectLinks(items, "Link_Prod", keys(table(project, "product"), "Link_Prod"));
    expectLinks(items, "Link_phs", keys(table(project, "phase"), "Link_Phs"));
    expectLinks(items, "Link_rev", keys(table(project, "revision"), "Link_rev"));
    expectLinks(items, "Link_Loc", keys(table(project, "Location"), "LINK_LOC"));
    const QSet<qint64> groups = keys(table(project, "groups"), "Link_Group");
    int withoutGroups = 0;
    for (std::size_t r = 0; r < items.rows.size(); ++r) {
      int linked = 0;
      for (const char* slot : {"Link_Con", "Link_Fin", "Link_Hdw"}) {
        const Value& g = items.at(r, slot);
        if (g.isNull() || g.toInt() == 0) continue;
        EXPECT_TRUE(groups.contains(g.toInt())) << slot << " row " << r;
        ++linked;
      }
      withoutGroups += linked == 0 ? 1 : 0;
    }
    EXPECT_GT(withoutGroups, 0);
  }
}

// Products and materials must reach a category, categories must reach a library, and products must
// reach a unit. Exactly one material must lack a known unit. A supplier that is non-null but not a
// client counts neither as missing nor as supplied.
TEST(Invariants, ProductsAndMaterialsReachLibrariesAndUnits) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData products = table(project, "product"), materials = table(project, "material");
    const TableData categories = table(project, "prod_cat");
    const QSet<qint64> units = keys(table(project, "Uom"), "Link_uom");
    expectLinks(products, "Link_cat", keys(categories, "Link_cat"));
    expectLinks(products, "Link_uom", units);
    expectLinks(materials, "Link_cat", keys(categories, "Link_cat"));
    expectLinks(categories, "Link_lib", keys(table(project, "prod_lib"), "Link_lib"));
    const QSet<qint64> clients = keys(table(project, "Client"), "LinkClient");
    int unitless = 0, noSupplier = 0, supplied = 0;
    qint64 unitlessId = -1;
    for (std::size_t r = 0; r < materials.rows.size(); ++r) {
      if (!units.contains(materials.at(r, "Link_uom").toInt())) {
        ++unitless;
        unitlessId = materials.at(r, "Link_mat").toInt();
      }
      const Value& supplier = materials.at(r, "Supplier");
      if (supplier.isNull())
        ++noSupplier;
      else if (clients.contains(supplier.toInt()))
        ++supplied;
    }
    EXPECT_EQ(unitless, 1);
    EXPECT_GT(noSupplier, 0);
    EXPECT_GT(supplied, 0);
    // The material without a unit is costed somewhere, or its case would never be met.
    const TableData costs = table(project, "qntv_cst");
    // Only a "C" line can point at a material, so the unitless material's id must appear on one of
    // those lines.
    bool costed = false;
    for (std::size_t r = 0; r < costs.rows.size(); ++r)
      costed |= costs.at(r, "GRPTYPE").toText() == QLatin1String("C") &&
                costs.at(r, "LINK_COST").toInt() == unitlessId;
    EXPECT_TRUE(costed);
  }
}

// A symbol counts as exported when its Export text is non-empty. The symbols used by options must
// include both exported and unexported ones.
TEST(Invariants, OptionsUseSymbolsWithAndWithoutExportCodes) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData options = table(project, "qntv_opt"), symbols = table(project, "symbol");
    expectLinks(options, "Link_QuantivPrd", keys(table(project, "qntv_prd"), "Link_QuantivPrd"));
    expectLinks(options, "Link_Symbol", keys(symbols, "Link_Symbol"));
    QHash<qint64, bool> exported;
    for (std::size_t r = 0; r < symbols.rows.size(); ++r)
      exported.insert(symbols.at(r, "Link_Symbol").toInt(),
                      !symbols.at(r, "Export").toText().isEmpty());
    QSet<bool> used;
    for (std::size_t r = 0; r < options.rows.size(); ++r)
      used.insert(exported.value(options.at(r, "Link_Symbol").toInt()));
    EXPECT_EQ(used, (QSet<bool>{true, false}));
  }
}

// The header must be a single row. Contacts 1 and 2 must be clients, and contacts 3 and 4 must be
// null.
TEST(Invariants, ProjectHeaderIsOneRowWithTheFirstTwoContacts) {
  for (const char* project : kProjectsWithLines) {
    SCOPED_TRACE(project);
    const TableData header = table(project, "Project");
    ASSERT_EQ(header.rows.size(), 1u);
    const QSet<qint64> clients = keys(table(project, "Client"), "LinkClient");
    EXPECT_TRUE(clients.contains(header.at(0, "LINK_CONTACT1").toInt()));
    EXPECT_TRUE(clients.contains(header.at(0, "LINK_CONTACT2").toInt()));
    EXPECT_TRUE(header.at(0, "LINK_CONTACT3").isNull());
    EXPECT_TRUE(header.at(0, "LINK_CONTACT4").isNull());
  }
}

// OFFICEBLK needs at least three phases, each with a name, a description and a valid issue date.
// Item lines must use at least two distinct phases but fewer than all of them.
TEST(Invariants, SeveralPhasesWithNamesDescriptionsAndDates) {
  const TableData phases = table("OFFICEBLK", "phase");
  ASSERT_GE(phases.rows.size(), 3u);
  for (std::size_t r = 0; r < phases.rows.size(); ++r) {
    EXPECT_FALSE(phases.at(r, "Name").isNull());
    EXPECT_FALSE(phases.at(r, "Desct").isNull());
    EXPECT_TRUE(phases.at(r, "Issue_Date").toDate().isValid());
  }
  const QSet<qint64> used = keys(table("OFFICEBLK", "qntv_prd"), "Link_phs");
  EXPECT_GE(used.size(), 2);
  EXPECT_LT(used.size(), qsizetype(phases.rows.size())) << "one phase without item lines";
}
