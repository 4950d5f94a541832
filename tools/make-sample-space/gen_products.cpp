// The product and material catalogue of a project, and the recipe of cost lines that each product
// brings into the item lines placing it.
#include "gen_parts.h"

#include <QSet>

#include <algorithm>

namespace tovantra::samplespace::gen {

namespace {

// A material template: its price range for the draw and its weight per unit.
struct MaterialSeed {
  const char* desct;
  const char* category;
  const char* unit;
  double costLo, costHi, weight;
};

const MaterialSeed kMaterials[] = {
    {"SPF stud 38x89x2438", "Lumber", "ea", 4, 7, 4.1},
    {"Plywood 19mm 1220x2440", "Lumber", "sheet", 45, 70, 21},
    {"Poplar jamb stock 19x140", "Lumber", "lm", 5, 9, 1.5},
    {"Cedar shims (pack)", "Sundries", "box", 6, 10, 1.2},
    {"Frame anchor, wall type", "Steel", "ea", 1.5, 3, 0.1},
    {"Steel stud 92mm 25ga", "Steel", "lm", 2, 4, 0.6},
    {"Wood screw #10 x 76mm (100)", "Fasteners", "box", 9, 14, 0.9},
    {"Concrete anchor 6x57 (100)", "Fasteners", "box", 28, 40, 1.1},
    {"Finish nail 50mm", "Fasteners", "kg", 6, 9, 1},
    {"Latex primer 3.78 L", "Coatings", "ea", 35, 55, 4.5},
    {"Clear lacquer 3.78 L", "Coatings", "ea", 60, 90, 4},
    {"Stain, medium walnut 946 ml", "Coatings", "L", 18, 26, 1},
    {"Butt hinge 114x114 US26D", "Hardware parts", "ea", 9, 22, 0.45},
    {"Lever passage set US26D", "Hardware parts", "ea", 60, 140, 1.4},
    {"Door closer arm, regular", "Hardware parts", "ea", 25, 45, 0.8},
    {"Wall stop US26D", "Hardware parts", "ea", 6, 12, 0.2},
    {"Kick plate 200x865 US32D", "Hardware parts", "ea", 28, 45, 0.9},
    {"Acrylic caulking 300 ml", "Sundries", "ea", 4, 8, 0.35},
    {"Foam backer rod 10 mm", "Sundries", "lm", 0.3, 0.6, 0.01},
    {"Masking tape 48 mm", "Sundries", "ea", 4, 7, 0.2},
};
constexpr int kMaterialSeeds = int(std::size(kMaterials));

// A product template; sized products get their width and height from the draw, unsized ones keep
// 0.
struct ProductSeed {
  const char* desct;  // %1 and %2: width and height of a sized product
  const char* code;
  const char* category;
  const char* unit;
  double costLo, costHi;
  const char* section;
  double depth, weight;  // depth 0: the product has no size
};

const ProductSeed kProducts[] = {
    {"Flush wood door SC %1x%2", "FWD", "Wood doors", "ea", 280, 640, "08 14 16 Flush Wood Doors",
     45, 35},
    {"Stile and rail door %1x%2", "SRD", "Wood doors", "ea", 650, 1400,
     "08 14 33 Stile and Rail Doors", 45, 42},
    {"Hollow metal door 18ga %1x%2", "HMD", "Steel doors", "ea", 420, 900,
     "08 11 13 Hollow Metal Doors", 45, 48},
    {"Full lite aluminum door %1x%2", "ALD", "Glazed doors", "ea", 900, 1800,
     "08 41 13 Aluminum Entrances", 45, 38},
    {"HM frame 16ga %1x%2", "HMF", "Steel frames", "ea", 180, 380, "08 11 13 Hollow Metal Frames",
     146, 22},
    {"Wood jamb set %1x%2", "WJS", "Wood frames", "ea", 90, 200, "06 20 00 Finish Carpentry", 140,
     9},
    {"Hinge set 3 ea 114x114", "HNG", "Hinges", "ea", 30, 70, "08 71 00 Door Hardware", 0, 1.4},
    {"Passage lever set", "PLS", "Locksets", "ea", 90, 180, "08 71 00 Door Hardware", 0, 1.6},
    {"Storeroom lockset grade 1", "SLK", "Locksets", "ea", 210, 380, "08 71 00 Door Hardware", 0,
     1.9},
    {"Surface closer grade 1", "CLS", "Closers", "ea", 160, 320, "08 71 00 Door Hardware", 0, 3.2},
    {"Door casing MDF 70 mm", "CAS", "Casings", "lm", 6, 12, "06 22 00 Millwork", 0, 0.6},
    {"Wall panel maple veneer", "WPM", "Panels", "m2", 90, 160, "06 42 00 Wood Paneling", 0, 9},
};
constexpr int kProductSeeds = int(std::size(kProducts));

struct LabourSeed {
  const char* desct;
  const char* category;
  int level;
  double rate;
};

const LabourSeed kLabour[] = {
    {"Install door", "Installation", 0, 68.5},
    {"Install frame", "Installation", 0, 68.5},
    {"Install hardware", "Installation", 0, 72},
    {"Field finish door", "Finishing", 0, 61},
    {"Site supervision", "Supervision", 1, 88},
    {"Delivery and handling", "Supervision", 1, 52},
    {"Install casing", "Installation", 0, 64},
    {"Clean up and protection", "Supervision", 1, 48},
    {"Touch-up finishing", "Finishing", 1, 61},
    {"Hang and adjust pair of doors", "Installation", 0, 72},
    {"Install wall panels", "Installation", 0, 66},
    {"Re-key cylinders", "Installation", 1, 80},
};
constexpr int kLabourSeeds = int(std::size(kLabour));

const int kWidths[] = {610, 762, 813, 864, 915, 1067};
const int kHeights[] = {2032, 2134, 2438};
// Three of six entries are empty, so half of sized products are unrated; in the others, the two
// characters after the leading " - " become the code's suffix, such as 20 from " - 20 min".
const char* const kRatings[] = {"", "", "", " - 20 min", " - 45 min label", " - 90 min label"};

// Index of the material whose unit of measure was deleted from the project's unit table, and of
// the one whose supplier no longer exists among the clients.
constexpr int kUnitlessMaterial = 5;
// Both indexes are kept apart on purpose, so one material is left with no unit and one with no
// supplier.
constexpr int kOrphanSupplierMaterial = 3;

// Round 0 keeps the description; round 1 gives "base - lot 2".
QString numbered(const QString& base, int round) {
  return round == 0 ? base : QStringLiteral("%1 - lot %2").arg(base).arg(round + 1);
}

Material makeMaterial(const ProjectContent& c, int index, int suppliers, Prng& rng) {
  // Indexes past the templates wrap around: with 20 templates, index 23 reuses template 3 as
  // "Cedar shims (pack) - lot 2".
  const MaterialSeed& seed = kMaterials[index % kMaterialSeeds];
  const int id = index + 1;
  // The SKU is the category's first three letters in capitals and 10000 + 37 × id: material 1 in
  // Lumber gives LUM-10037.
  const QString sku = QStringLiteral("%1-%2")
                          .arg(QString::fromLatin1(seed.category).left(3).toUpper())
                          .arg(10000 + id * 37);
  Material m{id,
             numbered(QString::fromUtf8(seed.desct), index / kMaterialSeeds),
             sku,
             rng.amount(seed.costLo, seed.costHi, 2),
             int(rng.below(13)),
             rng.chance(0.6) ? QStringLiteral("img\\%1.jpg").arg(sku) : QString(),
             rng.chance(0.1) ? QStringLiteral("img\\%1-detail.jpg").arg(sku) : QString(),
             QDate(2024, 1, 2).addDays(rng.between(0, 300)),
             QTime(rng.between(8, 16), rng.between(0, 59)),
             std::nullopt,
             categoryId(c, seed.category),
             unitId(c, seed.unit),
             seed.weight,
             rng.chance(0.1) ? QStringLiteral("Price confirmed by phone") : QString()};
  const int firstSupplier = 5;  // clients 1 to 4 are the project's contacts
  // Every seventh material, and a few others, have no supplier recorded.
  if (suppliers > 0 && index % 7 != 2 && !rng.chance(0.1))
    m.supplier = firstSupplier + int(rng.below(std::uint64_t(suppliers)));
  // This link lies 40 past the highest supplier the draw above can give.
  if (index == kOrphanSupplierMaterial) m.supplier = firstSupplier + suppliers + 40;
  // The unit link is set three above the number of units in the project.
  if (index == kUnitlessMaterial) m.unit = int(c.units.size()) + 3;
  return m;
}

Product makeProduct(const ProjectContent& c, int index, Prng& rng) {
  // The first product has the longest description, more than the exporter's 40 characters.
  const ProductSeed& seed = index == 0 ? kProducts[1] : kProducts[rng.below(kProductSeeds)];
  const bool sized = seed.depth > 0;
  const int w = index == 0 ? 1067 : kWidths[rng.below(std::size(kWidths))];
  const int h = index == 0 ? 2438 : kHeights[rng.below(std::size(kHeights))];
  const char* label = index == 0 ? kRatings[5] : kRatings[rng.below(std::size(kRatings))];
  // Ratings apply only to sized products, which are doors and frames.
  const QString rating = sized ? QString::fromLatin1(label) : QString();  // doors and frames only
  QString desct = QString::fromLatin1(seed.desct);
  if (sized) desct = desct.arg(w).arg(h) + rating;
  const QString code = sized
                           ? QStringLiteral("%1-%2-%3").arg(QLatin1String(seed.code)).arg(w).arg(h)
                           : QLatin1String(seed.code) + QStringLiteral("-%1").arg(index + 1);
  return {index + 1,
          desct,
          code + (rating.isEmpty() ? QString() : QLatin1Char('-') + rating.mid(3, 2)),
          QString::fromLatin1(seed.section),
          categoryId(c, seed.category),
          QStringLiteral("P0"),
          rng.amount(seed.costLo, seed.costHi, 2),
          unitId(c, seed.unit),
          sized ? double(w) : 0,
          sized ? double(h) : 0,
          seed.depth,
          seed.weight,
          false,
          {}};
}

// The caller passes the id so that labour ids follow the placeable products; the cost is the
// hourly rate and the unit is hours.
Product makeLabourProduct(const ProjectContent& c, int index, int id) {
  const LabourSeed& seed = kLabour[index % kLabourSeeds];
  return {id,
          QString::fromLatin1(seed.desct),
          QStringLiteral("LAB-%1").arg(index + 1, 3, 10, QLatin1Char('0')),
          QStringLiteral("01 50 00 Temporary Facilities and Labour"),
          categoryId(c, seed.category),
          QStringLiteral("L%1").arg(seed.level),
          seed.rate,
          unitId(c, QStringLiteral("hr")),
          0,
          0,
          0,
          0,
          true,
          {}};
}

// Sundries and fasteners count as consumables, which recipes put on level 1.
bool consumable(const ProjectContent& c, const Material& m) {
  return m.category == categoryId(c, QStringLiteral("Sundries")) ||
         m.category == categoryId(c, QStringLiteral("Fasteners"));
}

// Two to five materials, consumables at the indirect level, one direct labour product and often
// an indirect one.
std::vector<RecipePart> makeRecipe(const ProjectContent& c, const std::vector<int>& labour0,
                                   const std::vector<int>& labour1, Prng& rng) {
  std::vector<RecipePart> recipe;
  QSet<int> used;
  const int materials = rng.between(2, 5);
  // Duplicates are redrawn, and the size check stops the loop once every material is used: with 3
  // materials and 5 wanted the recipe gets 3.
  while (int(recipe.size()) < materials && used.size() < int(c.materials.size())) {
    const Material& m = c.materials[rng.below(c.materials.size())];
    if (used.contains(m.id)) continue;
    used.insert(m.id);
    // The factor is the material quantity per unit of the item line, from 0.5 to 4.
    recipe.push_back({false, m.id, rng.amount(0.5, 4, 2), consumable(c, m) ? 1 : 0});
  }
  // Level 0 labour is added whenever any exists; level 1 labour to 40% of recipes.
  if (!labour0.empty()) recipe.push_back({true, rng.pick(labour0), rng.amount(0.25, 3.5, 2), 0});
  if (!labour1.empty() && rng.chance(0.4))
    recipe.push_back({true, rng.pick(labour1), rng.amount(0.1, 1, 2), 1});
  return recipe;
}

}  // namespace

// Materials are made in index order, so ids run 1, 2, 3 without gaps; addProducts reads them for
// recipes and must run after this.
void addMaterials(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  for (int i = 0; i < size.materials; ++i)
    c.materials.push_back(makeMaterial(c, i, size.suppliers, rng));
}

void addProducts(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  QSet<QString> seen;
  for (int i = 0; i < size.products; ++i) {
    Product p = makeProduct(c, i, rng);
    // Up to 20 redraws look for an unused description, after which the product index is appended,
    // as " (alt 8)".
    for (int attempt = 0; seen.contains(p.desct) && attempt < 20; ++attempt)
      p = makeProduct(c, i, rng);
    if (seen.contains(p.desct)) p.desct += QStringLiteral(" (alt %1)").arg(i + 1);
    seen.insert(p.desct);
    c.products.push_back(std::move(p));
  }
  std::vector<int> labour0, labour1;
  for (int i = 0; i < size.labourProducts; ++i) {
    // Labour ids continue after the placeable products: with 12 products the first labour product
    // gets id 13.
    const Product p = makeLabourProduct(c, i, int(c.products.size()) + 1);
    (p.type == QLatin1String("L0") ? labour0 : labour1).push_back(p.id);
    c.products.push_back(p);
  }
  // Recipes are made only once every labour product exists, so every labour link in them points to
  // a product.
  for (Product& p : c.products)
    if (!p.labour) p.recipe = makeRecipe(c, labour0, labour1, rng);
  // The first product uses the material whose unit is gone, so that its cost lines exist.
  if (!c.products.empty() && int(c.materials.size()) > kUnitlessMaterial) {
    std::vector<RecipePart>& recipe = c.products.front().recipe;
    const int unitless = c.materials[kUnitlessMaterial].id;
    // If missing, the material is put first in the recipe with factor 1 at level 0.
    if (std::none_of(recipe.begin(), recipe.end(),
                     [&](const RecipePart& r) { return !r.labour && r.link == unitless; }))
      recipe.insert(recipe.begin(), {false, unitless, 1, 0});
  }
}

}  // namespace tovantra::samplespace::gen
