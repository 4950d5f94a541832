// Libraries, categories, units, clients, symbols, groups, phases and revisions: the small tables
// an estimator sets up before placing the first item line.
#include "gen_parts.h"

#include <stdexcept>

namespace tovantra::samplespace::gen {

namespace {

struct CategorySeed {
  const char* name;
  const char* exportCode;
};

struct LibrarySeed {
  const char* name;
  const char* exportCode;
  const char* vendor;
  std::vector<CategorySeed> categories;
};

const std::vector<LibrarySeed>& librarySeeds() {
  static const std::vector<LibrarySeed> seeds{
      {"Doors",
       "DR",
       "Northern Door Supply",
       {{"Wood doors", "DR-WD"}, {"Steel doors", "DR-HM"}, {"Glazed doors", "DR-GL"}}},
      {"Frames", "FR", "", {{"Steel frames", "FR-HM"}, {"Wood frames", "FR-WD"}}},
      {"Hardware",
       "HW",
       "Atlas Hardware Distributors",
       {{"Hinges", "HW-HI"}, {"Locksets", "HW-LK"}, {"Closers", "HW-CL"}}},
      {"Millwork", "MW", "", {{"Casings", "MW-CS"}, {"Panels", "MW-PN"}}},
      {"Labour",
       "LAB",
       "",
       {{"Installation", "L-INST"}, {"Finishing", "L-FIN"}, {"Supervision", "L-SUP"}}},
      {"Materials",
       "MAT",
       "",
       {{"Lumber", "M-LUM"},
        {"Steel", "M-STL"},
        {"Fasteners", "M-FST"},
        {"Coatings", "M-CTG"},
        {"Hardware parts", "M-HWP"},
        {"Sundries", ""}}},
  };
  return seeds;
}

int idByName(const auto& rows, const QString& name, const char* what) {
  for (const auto& r : rows)
    if (r.name == name) return r.id;
  throw std::logic_error(std::string("no ") + what + " named " + name.toStdString());
}

}  // namespace

int categoryId(const ProjectContent& c, const QString& name) {
  return idByName(c.categories, name, "category");
}
int unitId(const ProjectContent& c, const QString& name) {
  return idByName(c.units, name, "unit");
}

void addLibraries(ProjectContent& c) {
  for (const LibrarySeed& lib : librarySeeds()) {
    const int libId = int(c.libraries.size()) + 1;
    c.libraries.push_back({libId, lib.name, lib.exportCode, lib.vendor});
    for (const CategorySeed& cat : lib.categories)
      c.categories.push_back({int(c.categories.size()) + 1, cat.name, libId, cat.exportCode, ""});
  }
  const char* units[][2] = {{"ea", "Each"},         {"m", "Metre"},     {"lm", "Linear metre"},
                            {"m2", "Square metre"}, {"hr", "Hour"},     {"box", "Box"},
                            {"sheet", "Sheet"},     {"kg", "Kilogram"}, {"L", "Litre"}};
  for (const auto& u : units) c.units.push_back({int(c.units.size()) + 1, u[0], u[1]});
}

void addClients(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  // The project's contacts first: owner, architect, contractor, and a municipality whose record
  // has neither city nor postal code.
  c.clients = {
      {1, "Harbourfront Developments Inc.", "Paul Ostrowski", "1200 Wharf Road, Suite 400",
       "Halifax", "NS", "B3H 4R2", "(902) 555-0118", "(902) 555-0119", "www.harbourfront.example",
       "C-1001", "paul@harbourfront.example", false},
      {2, "Keller & Roy Architectes", "Anne Keller", "55 rue Saint-Paul Ouest", "Montréal", "QC",
       "H2Y 1Z5", "(514) 555-0170", "", "www.kellerroy.example", "C-1002", "", false},
      {3, "Summit General Contractors", "Dave Whitford", "88 Industrial Pkwy", "Calgary", "AB",
       "T2C 3G5", "(403) 555-0133", "(403) 555-0134", "", "C-1003", "", false},
      {4, "City of Westbrook", "Procurement Office", "", "", "", "", "(506) 555-0100", "",
       "www.westbrook.example", "", "", false},
  };
  const char* named[] = {"Northern Door Supply",   "Atlas Hardware Distributors",
                         "Maple Lumber Co.",       "Quincaillerie Dubé",
                         "Prairie Steel Products", "Coastline Coatings"};
  const char* cities[][3] = {{"Toronto", "ON", "M5V 2T6"},
                             {"Laval", "QC", "H7T 1C8"},
                             {"Winnipeg", "MB", "R3C 4T3"},
                             {"Surrey", "BC", "V3T 5X3"}};
  for (int i = 0; i < size.suppliers; ++i) {
    const int id = int(c.clients.size()) + 1;
    const QString name =
        i < 6 ? QString::fromUtf8(named[i]) : QStringLiteral("Supplier %1 Ltd.").arg(i + 1);
    const auto& city = cities[rng.below(4)];
    const QString phone =
        QStringLiteral("(800) 555-%1").arg(1000 + id * 7, 4, 10, QLatin1Char('0'));
    c.clients.push_back({id, name, i % 3 == 0 ? "Sales desk" : "Order desk",
                         QStringLiteral("%1 Commerce Blvd").arg(rng.between(10, 9900)), city[0],
                         city[1], city[2], phone, rng.chance(0.5) ? phone : QString(),
                         QStringLiteral("www.supplier%1.example").arg(id),
                         QStringLiteral("S-%1").arg(2000 + id), "", true});
  }
}

}  // namespace tovantra::samplespace::gen
