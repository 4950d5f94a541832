// Item lines and the cost lines their products bring with them.
#include "gen_parts.h"

#include <QHash>

#include <cmath>

namespace tovantra::samplespace::gen {

namespace {

const char* const kComments[] = {
    "Verify rough opening on site", "See detail 5/A-501",   "Match existing",
    "Owner to confirm hardware",    "Pre-finished at shop", "Coordinate with electrical"};

// Costs are kept to cents and quantities to thousandths, rounded after each addition so running
// totals never carry more digits.
double round2(double v) {
  return std::round(v * 100) / 100;
}
double round3(double v) {
  return std::round(v * 1000) / 1000;
}

// Indexes of the project's content built once per call of addItemLines; the pointers point into
// c's vectors, so products and materials must not be added while it is in use.
struct Lookups {
  QHash<int, const Product*> products;
  QHash<int, const Material*> materials;
  std::vector<int> placeable;             // products an item line can place (not labour)
  std::vector<int> rooms, zones, levels;  // locations by depth
  // One list per group kind; kind k goes to index k - 1, so kinds must be 1 to 3.
  std::vector<std::vector<int>> groupsByKind{3};

  explicit Lookups(const ProjectContent& c) {
    for (const Product& p : c.products) {
      products.insert(p.id, &p);
      if (!p.labour) placeable.push_back(p.id);
    }
    for (const Material& m : c.materials) materials.insert(m.id, &m);
    for (const Location& l : c.locations)
      (l.level == 4 ? rooms : l.level == 3 ? zones : levels).push_back(l.id);
    for (const Group& g : c.groups) groupsByKind[std::size_t(g.kind - 1)].push_back(g.id);
  }
};

// 80% of lines go to a room, 15% to a zone, the rest to a level; an empty list passes the draw on
// to the next one.
int pickLocation(const Lookups& look, Prng& rng) {
  const double r = rng.unit();
  if (r < 0.8 && !look.rooms.empty()) return rng.pick(look.rooms);
  if (r < 0.95 && !look.zones.empty()) return rng.pick(look.zones);
  return rng.pick(look.levels);
}

// A slot without a group is blank, or 0 where the line once had a group that was removed.
std::optional<int> pickGroup(const std::vector<int>& groups, double share, Prng& rng) {
  // The share passed in is 0.8, 0.65 and 0.5 for the three kinds, so later kinds stay empty more
  // often.
  if (!groups.empty() && rng.chance(share)) return rng.pick(groups);
  if (rng.chance(0.1)) return 0;
  return std::nullopt;
}

double quantityFor(const ProjectContent& c, const Product& p, Prng& rng) {
  // Products counted each get whole quantities, 1 at 60% and else 2 to 6; others get an amount
  // from 2 to 60 with two decimals.
  const bool counted = p.unit == unitId(c, QStringLiteral("ea"));
  return counted ? double(rng.chance(0.6) ? 1 : rng.between(2, 6)) : rng.amount(2, 60, 2);
}

void addCostLine(ProjectContent& c, const Lookups& look, ItemLine& item, const RecipePart& part,
                 bool extra) {
  // The part's factor scales the item quantity: 3 items with factor 1.25 give 3.75, and at a unit
  // cost of 12.40 a cost of 46.50.
  const double qty = round3(item.qty * part.factor);
  double unitCost = 0, weight = 0;
  if (part.labour) {
    // A labour part links to a product and a material part to a material; the link must be
    // present, as QHash::value gives a null pointer otherwise.
    unitCost = look.products.value(part.link)->cost;
  } else {
    const Material* m = look.materials.value(part.link);
    unitCost = m->cost;
    weight = round2(qty * m->unitWeight);
  }
  const double cost = round2(qty * unitCost);
  c.costs.push_back(
      {item.id, part.labour, part.link, extra, qty, cost, part.factor, weight, part.level});
  // The part's level picks which of the two cost slots of the item line the cost is added to.
  const std::size_t level = std::size_t(part.level);
  if (part.labour) {
    item.labCost[level] = round2(item.labCost[level] + cost);
    item.labQty[level] = round3(item.labQty[level] + qty);
  } else {
    item.matCost[level] = round2(item.matCost[level] + cost);
    item.weight = round2(item.weight + weight);
  }
}

ItemLine makeItemLine(const ProjectContent& c, const Lookups& look, int id, int product,
                      Prng& rng) {
  const Product& p = *look.products.value(product);
  // The last phase is not started yet when there are several.
  const int phases = int(c.phases.size()) > 1 ? int(c.phases.size()) - 1 : 1;
  ItemLine item{id,
                product,
                pickLocation(look, rng),
                rng.between(1, phases),
                rng.chance(0.75) ? 1 : rng.between(1, int(c.revisions.size())),
                {},
                quantityFor(c, p, rng),
                p.width,
                p.height,
                p.depth,
                0,
                QString(),
                QString(),
                {},
                {},
                {},
                false,
                rng.between(10, 25),
                QDateTime(QDate(2024, 9, 2), QTime(8, 0)).addSecs(id * 97)};
  // 15% of lines get no group at all; the others fill each of the three slots through pickGroup.
  if (!rng.chance(0.15))  // the rest are lines without any group
    for (std::size_t k = 0; k < 3; ++k)
      item.groups[k] = pickGroup(look.groupsByKind[k], 0.8 - 0.15 * double(k), rng);
  if (rng.chance(0.3))
    item.comments = QString::fromLatin1(kComments[rng.below(std::size(kComments))]);
  if (rng.chance(0.5))
    item.reference =
        QStringLiteral("Door %1%2").arg(item.location).arg(QChar(char16_t(u'A' + rng.below(3))));
  // Only lines in phase 1 are marked for the first milestone.
  item.milestone1 = item.phase == 1;
  return item;
}

}  // namespace

void addItemLines(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  // pickLocation needs locations, so nothing is generated without them.
  if (size.itemLines == 0 || c.locations.empty()) return;
  const Lookups look(c);
  int id = 0;
  for (int n = 0; n < size.itemLines; ++n) {
    id += rng.chance(0.04) ? rng.between(2, 4) : 1;  // lines deleted since leave gaps
    // The first line always places the first product, so the material given to that product by
    // addProducts shows up in cost lines.
    const int product = n == 0 ? c.products.front().id : rng.pick(look.placeable);
    ItemLine item = makeItemLine(c, look, id, product, rng);
    const Product& p = *look.products.value(product);
    for (const RecipePart& part : p.recipe) addCostLine(c, look, item, part, false);
    // Now and then the estimator adds a material the product does not bring itself.
    if (rng.chance(0.1)) {
      const Material& m = c.materials[rng.below(c.materials.size())];
      const bool inRecipe = std::any_of(p.recipe.begin(), p.recipe.end(), [&](const RecipePart& r) {
        return !r.labour && r.link == m.id;
      });
      // An added material enters at factor 1 and level 0, marked extra; one already in the recipe
      // is not added twice.
      if (!inRecipe) addCostLine(c, look, item, {false, m.id, 1, 0}, true);
    }
    c.items.push_back(std::move(item));
  }
}

}  // namespace tovantra::samplespace::gen
