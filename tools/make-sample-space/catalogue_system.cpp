// The two tables of a project space's System folder.
#include "field_helpers.h"

namespace tovantra::samplespace {

using namespace fields;

TableDef projectNameTable() {
  // Keyed on the title: the application refuses a second project of the same title.
  return table(
      "Projname.DB", 1,
      {alpha("LongName", 40), alpha("ShortName", 40), timestamp("Modified"), alpha("Password", 10),
       shortInt("ReservedLibrary"), alpha("Owner", 20), date("Created")});
}

TableDef userTable() {
  return table("Users.DB", 1,
               {alpha("UserName", 20), alpha("Fullname", 40), alpha("Title", 30),
                alpha("Mobile", 20), alpha("Email", 60), shortInt("Rights")});
}

std::vector<TableDef> systemTables() {
  return {projectNameTable(), userTable()};
}

}  // namespace tovantra::samplespace
