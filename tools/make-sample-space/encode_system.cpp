// Records of the System folder: the project catalogue and the users.
#include "encode.h"

namespace tovantra::samplespace {

using engine::Record;

// Each lambda writes one plan entry into a record, finding every column by name in the schema of
// the table it fills, so the two builders are never mixed.
std::vector<TableContent> systemTableContents(const SpacePlan& plan) {
  TableContent projects{projectNameTable(), {}};
  {
    const encode::RowBuilder b(projects.def.schema);
    projects.records = encode::rows(b, plan.projects, [&](Record& r, const ProjectPlan& p) {
      r[b.at("LongName")] = encode::text(p.title);
      r[b.at("ShortName")] = encode::text(p.shortName);
      r[b.at("Modified")] = engine::Value::timestamp(p.modified);
      r[b.at("Password")] = encode::text(p.password);
      // The library flag is stored as the integer 1 or 0.
      r[b.at("ReservedLibrary")] = encode::integer(p.library ? 1 : 0);
      r[b.at("Owner")] = encode::text(p.owner);
      // The plan has no creation date, so it is taken as 90 days before the modification date,
      // with the time of day dropped.
      r[b.at("Created")] = encode::date(p.modified.date().addDays(-90));
    });
  }
  TableContent users{userTable(), {}};
  {
    const encode::RowBuilder b(users.def.schema);
    users.records = encode::rows(b, plan.users, [&](Record& r, const UserPlan& u) {
      r[b.at("UserName")] = encode::text(u.name);
      r[b.at("Fullname")] = encode::text(u.fullName);
      r[b.at("Title")] = encode::text(u.title);
      r[b.at("Mobile")] = encode::text(u.mobile);
      r[b.at("Email")] = encode::text(u.email);
      r[b.at("Rights")] = encode::integer(u.rights);
    });
  }
  // The projects table comes first and the users table second.
  return {std::move(projects), std::move(users)};
}

}  // namespace tovantra::samplespace
