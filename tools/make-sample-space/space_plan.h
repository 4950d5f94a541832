#pragma once

#include "catalogue.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <vector>

namespace tovantra::samplespace {

enum class SpaceSize { Small, Large };

// How much one project holds.
struct ProjectSize {
  int phases, revisions, groupsPerKind;
  int products, labourProducts, materials, suppliers, symbols;
  std::array<int, 4> fanOut;  // top-level locations, then children per location at each level
  int itemLines;
};

// One row of the project catalogue and what its folder holds.
struct ProjectPlan {
  QString title, shortName, password, owner;
  QDateTime modified;
  bool library;        // ReservedLibrary 1: the office's product library, not a project
  bool folderPresent;  // false: the catalogue row outlived its folder
  CostTypeField costType;
  ProjectSize size;
};

struct UserPlan {
  QString name, fullName, title, mobile, email;
  int rights;
  QStringList recentProjects;  // the user's MRU list, newest first
};

struct SpacePlan {
  std::vector<ProjectPlan> projects;
  std::vector<UserPlan> users;
  QString lastUser;
};

SpacePlan planSpace(SpaceSize size);

// Number of locations a tree of these fan-outs holds.
int locationCount(const std::array<int, 4>& fanOut);

}  // namespace tovantra::samplespace
