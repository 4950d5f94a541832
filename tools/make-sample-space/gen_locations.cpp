// The location tree: buildings, their levels, zones of a level and rooms of a zone, numbered in the
// order an estimator enters them (each location followed by its children).
#include "gen_parts.h"

namespace tovantra::samplespace::gen {

namespace {

const char* const kRooms[] = {"Office",       "Corridor", "Washroom", "Storage",    "Café",
                              "Meeting room", "Lobby",    "Stair",    "Electrical", "Janitor"};

// What a location passes on to its children.
struct Inherited {
  int floor = 0;
  int firstRoom = 1;  // number of the zone's first room on its level
  QString drawing, section;
};

QString locationName(int level, int index, const Inherited& at) {
  switch (level) {
    case 1:
      return QStringLiteral("Building %1").arg(QChar(u'A' + index));
    case 2:
      return QStringLiteral("Level %1").arg(index + 1);
    case 3:
      return QStringLiteral("Zone %1").arg(QChar(u'A' + index % 26)) +
             (index < 26 ? QString() : QString::number(index / 26));
    default: {
      // Room numbers carry the level's number, as on the drawings: Office 204 on Level 2.
      return QStringLiteral("%1 %2")
          .arg(QString::fromUtf8(kRooms[index % 10]))
          .arg(at.floor * 100 + at.firstRoom + index);
    }
  }
}

QString scopeFor(int level, const QString& name, Prng& rng) {
  if (level == 1)
    return QStringLiteral(
               "%1: supply and install all doors, frames and finish hardware as per the door "
               "schedule and hardware groups.\r\nExclude overhead doors and access panels.")
        .arg(name);
  if (level == 4 && rng.chance(0.3)) return QStringLiteral("Verify swing on site");
  if (level == 3 && rng.chance(0.3))
    return QStringLiteral(
               "Phased occupancy: keep one exit route open at all times while %1 is under work.")
        .arg(name);
  return {};
}

struct TreeWalk {
  ProjectContent& c;
  const std::array<int, 4>& fanOut;
  Prng& rng;

  void children(int parent, int level, const Inherited& up) {
    if (level > 4) return;
    for (int i = 0; i < fanOut[std::size_t(level - 1)]; ++i) {
      const int id = int(c.locations.size()) + 1;
      Inherited own = up;
      if (level == 1) own.drawing = QStringLiteral("A-%1").arg((i + 1) * 100);
      if (level == 2) {
        own.floor = i + 1;
        own.drawing = QStringLiteral("A-%1").arg(up.drawing.mid(2).toInt() + i + 1);
      }
      if (level == 3) {
        own.section = QStringLiteral("Section %1").arg(i + 1);
        own.firstRoom = 1 + i * fanOut[3];
      }
      const QString name = locationName(level, i, own);
      c.locations.push_back(
          {id, parent, name, level, own.drawing, own.section, scopeFor(level, name, rng)});
      children(id, level + 1, own);
    }
  }
};

}  // namespace

void addLocations(ProjectContent& c, const ProjectSize& size, Prng& rng) {
  TreeWalk{c, size.fanOut, rng}.children(0, 1, Inherited{});
}

}  // namespace tovantra::samplespace::gen
