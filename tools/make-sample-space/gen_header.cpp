// Options of the item lines and the project's one-row header.
#include "gen_parts.h"

#include <QSet>

#include <cmath>

namespace tovantra::samplespace::gen {

namespace {

// A value of the kind the symbol stands for: a code in the text, its number in the value.
Option makeOption(const Symbol& s, int item, int seq, Prng& rng) {
  const char* hands[] = {"LH", "RH", "LHR", "RHR"};
  const int ratings[] = {20, 45, 60, 90};
  const int undercuts[] = {13, 19, 25};
  // Value starts at 0 and text empty; each branch overwrites only what its kind uses, so UNDERCUT
  // keeps empty text and NOTE keeps value 0.
  Option o{item, s.id, 0, QString(), seq};
  if (s.name == QLatin1String("HAND")) {
    // h picks the hand code and is stored one higher: h 2 gives value 3 with text LHR.
    const int h = int(rng.below(4));
    o.value = h + 1, o.text = QString::fromLatin1(hands[h]);
  } else if (s.name == QLatin1String("FIRE")) {
    o.value = ratings[rng.below(4)], o.text = QStringLiteral("%1 min").arg(o.value);
  } else if (s.name == QLatin1String("HWSET")) {
    // The set number is zero-padded to two digits: value 7 gives text HW-07.
    o.value = rng.between(1, 12),
    o.text = QStringLiteral("HW-%1").arg(int(o.value), 2, 10, QLatin1Char('0'));
  } else if (s.name == QLatin1String("UNDERCUT")) {
    o.value = undercuts[rng.below(3)];
  } else if (s.name == QLatin1String("VISION")) {
    // The value is a multiple of 100: a draw of 5 gives value 500 and text 100x500.
    o.value = 100 * rng.between(3, 9), o.text = QStringLiteral("100x%1").arg(o.value);
  } else if (s.name == QLatin1String("NOTE")) {
    o.text = QStringLiteral("Check with site super");
  } else {
    // Any other symbol gets value 0 or 1, and half the time no text.
    o.value = rng.between(0, 1), o.text = rng.chance(0.5) ? QString() : QStringLiteral("as noted");
  }
  return o;
}

// Adds one per-line field over all item lines and rounds the total to cents: 10.004 and 2.003 give
// 12.007, stored as 12.01.
double sum(const ProjectContent& c, auto field) {
  double total = 0;
  for (const ItemLine& i : c.items) total += field(i);
  return std::round(total * 100) / 100;
}

}  // namespace

void addOptions(ProjectContent& c, Prng& rng) {
  // With no symbols there is nothing to attach, and no random draws are made.
  if (c.symbols.empty()) return;
  for (const ItemLine& item : c.items) {
    const double r = rng.unit();
    // 40% of lines get no option, 30% one, 20% two and 10% three.
    const int count = r < 0.4 ? 0 : r < 0.7 ? 1 : r < 0.9 ? 2 : 3;
    QSet<int> used;
    for (int k = 0; k < count; ++k) {
      const Symbol& s = c.symbols[rng.below(c.symbols.size())];
      // A repeated symbol is skipped, not redrawn, so a line may get fewer options than count; seq
      // counts the distinct ones so far, giving 1, 2, 3 with no gaps.
      if (used.contains(s.id)) continue;
      used.insert(s.id);
      c.options.push_back(makeOption(s, item.id, int(used.size()), rng));
    }
  }
}

// The totals below read c.items, so the item lines must already be in place.
void addHeader(ProjectContent& c, const ProjectPlan& plan, Prng& rng) {
  // Older projects did not record the estimator or the closing time.
  const bool old = plan.costType == CostTypeField::Absent;
  ProjectHeader& h = c.header;
  h.name = plan.title;
  h.estimator = old ? QString() : QStringLiteral("Marie Labelle");
  h.tableVersion = old ? QStringLiteral("1.8.2.0") : QStringLiteral("2.0.3.17");
  // Closing falls 14 to 45 days after the modification date, the plan date 20 to 60 days before
  // it, and the start 30 to 90 days after closing.
  h.closingDate = plan.modified.date().addDays(rng.between(14, 45));
  if (!old) h.closingTime = QTime(14, 0);
  h.planDate = plan.modified.date().addDays(-rng.between(20, 60));
  h.startDate = h.closingDate.addDays(rng.between(30, 90));
  h.duration = rng.between(60, 240);
  h.costMaterial = sum(c, [](const ItemLine& i) { return i.matCost[0]; });
  h.costMaterial2 = sum(c, [](const ItemLine& i) { return i.matCost[1]; });
  h.costLabor = sum(c, [](const ItemLine& i) { return i.labCost[0]; });
  h.costLabor2 = sum(c, [](const ItemLine& i) { return i.labCost[1]; });
  h.qtyLabor = sum(c, [](const ItemLine& i) { return i.labQty[0]; });
  h.qtyLabor2 = sum(c, [](const ItemLine& i) { return i.labQty[1]; });
  h.costBuy = rng.amount(0, 25000, 2);
  h.costAllow = rng.amount(0, 10000, 0);
  h.costGc = rng.amount(1000, 30000, 2);
  h.muMaterial = 15, h.muLabor = 20, h.muMaterial2 = 10, h.muLabor2 = 10, h.muBuyout = 5,
  h.muProfit = 8;
  // Each cost carries the markup set just above: 15% on material, 20% on labour, 10% on both
  // second-level costs.
  const double direct =
      h.costMaterial * 1.15 + h.costLabor * 1.2 + (h.costMaterial2 + h.costLabor2) * 1.1;
  // Buyout gets 5%, allowance and general conditions none, then 8% profit on the whole: material
  // 1000, labour 500, general conditions 1000 and nothing else give (1150 + 600 + 1000) × 1.08 =
  // 2970.
  h.bid = std::round((direct + h.costBuy * 1.05 + h.costAllow + h.costGc) * 1.08);
  h.tax1 = 5.0;
  h.tax2 = 9.975;
  // Contacts 1 and 2 (owner and architect) are filled in; 3 and 4 are not.
  h.contacts = {1, 2, std::nullopt, std::nullopt};
  h.notes = QStringLiteral(
      "Bid includes supply and installation of doors, frames and finish hardware.\r\n"
      "Prices valid 30 days.");
}

}  // namespace tovantra::samplespace::gen
