// Option symbols, item groups, phases and revisions.
#include "gen_parts.h"

namespace tovantra::samplespace::gen {

namespace {

// Symbols without an export code are the estimator's own notes; the ERP never sees them.
void addSymbols(ProjectContent& c, int count) {
  const char* fixed[][5] = {
      {"HAND", "HANDING", "Door handing", "0", ""},
      {"FIRE", "FIRE_RATING", "Fire rating", "0", "min"},
      {"HWSET", "HW_SET", "Hardware set", "0", ""},
      {"UNDERCUT", "UNDERCUT", "Undercut", "19", "mm"},
      {"LOUVRE", "", "Louvre in lower panel", "0", ""},
      {"VISION", "VISION_LITE", "Vision lite size", "0", "mm"},
      {"NOTE", "", "Estimator's note", "0", ""},
      {"PREP", "", "Prepared for access control", "0", ""},
  };
  for (int i = 0; i < count; ++i) {
    const int id = i + 1;
    if (i < 8) {
      c.symbols.push_back({id, fixed[i][0], fixed[i][1], fixed[i][2],
                           QString::fromLatin1(fixed[i][3]).toDouble(), fixed[i][4]});
      continue;
    }
    const QString name = QStringLiteral("OPT%1").arg(id, 2, 10, QLatin1Char('0'));
    c.symbols.push_back({id, name, i % 3 == 2 ? QString() : QStringLiteral("OPTION_%1").arg(id),
                         QStringLiteral("Option %1").arg(id), 0, ""});
  }
}

void addGroups(ProjectContent& c, int perKind) {
  // One finish name is longer than the 20 characters the exporter keeps of a group name.
  const std::vector<std::vector<const char*>> names{
      {"Solid core", "Hollow core", "Hollow metal 18ga", "Fire rated 45", "Fire rated 90",
       "Glazed"},
      {"Paint grade", "Stain grade", "Factory finish", "Maple veneer - clear finish",
       "Plastic laminate"},
      {"HW-01 Passage", "HW-02 Privacy", "HW-03 Storeroom", "HW-04 Exit device", "HW-05 Classroom"},
  };
  for (int kind = 1; kind <= 3; ++kind) {
    const auto& list = names[std::size_t(kind - 1)];
    for (int i = 0; i < perKind; ++i) {
      const QString base = QString::fromUtf8(list[std::size_t(i) % list.size()]);
      const int round = i / int(list.size());
      c.groups.push_back({int(c.groups.size()) + 1,
                          round == 0 ? base : QStringLiteral("%1 T%2").arg(base).arg(round + 1),
                          kind});
    }
  }
}

}  // namespace

void addSymbolsAndGroups(ProjectContent& c, const ProjectSize& size) {
  addSymbols(c, size.symbols);
  addGroups(c, size.groupsPerKind);
}

void addPhasesAndRevisions(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  const char* work[] = {
      "Site mobilization", "Ground floor doors",   "Upper floors fit-out", "Finitions intérieures",
      "Hardware release",  "Stair and exit doors", "Millwork package",     "Closeout"};
  QDate issue(2024, 2, 5);
  for (int i = 0; i < size.phases; ++i) {
    const QString desct =
        QString::fromUtf8(work[i % 8]) + (i < 8 ? QString() : QStringLiteral(" %1").arg(i / 8 + 1));
    const bool last = i == size.phases - 1 && size.phases > 1;
    // The last phase is still being planned: no end date yet and no item lines.
    c.phases.push_back({i + 1, QStringLiteral("Phase %1").arg(i + 1), desct, issue,
                        last ? QDate() : issue.addDays(rng.between(10, 40)), last ? 0 : 1});
    issue = issue.addDays(rng.between(7, 21));
  }
  const char* revisions[] = {"Issued for tender", "Addendum 1 - door schedule",
                             "Addendum 2 - hardware", "Issued for construction", "Change order 1"};
  for (int i = 0; i < size.revisions; ++i)
    c.revisions.push_back({i + 1, QStringLiteral("Rev %1").arg(i), revisions[i % 5],
                           QDate(2024, 1, 22).addDays(i * 18)});
}

}  // namespace tovantra::samplespace::gen
