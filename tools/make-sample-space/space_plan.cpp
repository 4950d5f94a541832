// The fixed outline of the sample space: which projects and users exist. The seed only varies
// what the projects contain.
#include "space_plan.h"

namespace tovantra::samplespace {

namespace {

constexpr ProjectSize kDemoProject{6, 3, 6, 30, 9, 40, 6, 8, {2, 3, 3, 3}, 240};
constexpr ProjectSize kBenchmarkProject{50, 5, 40, 400, 12, 600, 30, 20, {5, 5, 8, 9}, 20000};
constexpr ProjectSize kAnnex{3, 2, 4, 16, 6, 20, 4, 6, {1, 2, 2, 3}, 80};
constexpr ProjectSize kClinic{2, 1, 3, 12, 5, 16, 3, 5, {1, 2, 2, 2}, 40};
constexpr ProjectSize kLibrary{1, 1, 4, 24, 9, 30, 5, 8, {0, 0, 0, 0}, 0};

QDateTime at(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

}  // namespace

int locationCount(const std::array<int, 4>& fanOut) {
  int total = 0, level = 1;
  for (int n : fanOut) {
    level *= n;
    total += level;
  }
  return total;
}

SpacePlan planSpace(SpaceSize size) {
  const ProjectSize main = size == SpaceSize::Large ? kBenchmarkProject : kDemoProject;
  SpacePlan plan;
  plan.projects = {
      {"Office Block", "OFFICEBLK", "", "mlabelle", at(2024, 11, 18, 16, 42), false, true,
       CostTypeField::Present, main},
      {"Office Block 2", "OFFICEBLK2", "annex", "tnguyen", at(2023, 6, 2, 9, 5), false, true,
       CostTypeField::Absent, kAnnex},
      {"Maple Street Clinic", "MAPLECLINIC", "", "mlabelle", at(2024, 10, 7, 11, 30), false, true,
       CostTypeField::Present, kClinic},
      {"Harbour View Condos", "HARBOURVW", "", "tnguyen", at(2022, 3, 14, 8, 15), false, false,
       CostTypeField::Present, kClinic},
      {"Standard Library", "STDLIB", "", "admin", at(2024, 1, 9, 13, 0), true, true,
       CostTypeField::Present, kLibrary},
  };
  plan.users = {
      {"mlabelle",
       "Marie Labelle",
       "Senior Estimator",
       "514-555-0142",
       "marie.labelle@example.com",
       3,
       {"Office Block", "Maple Street Clinic", "Office Block 2", "Harbour View Condos",
        "Old Warehouse Retrofit"}},
      {"tnguyen", "Tran Nguyen", "Estimator", "", "", 2, {"Office Block 2"}},
      {"guest", "", "", "", "", 0, {}},
      {"admin", "Administrator", "", "", "", 9, {}},
  };
  plan.lastUser = QStringLiteral("mlabelle");
  return plan;
}

}  // namespace tovantra::samplespace
