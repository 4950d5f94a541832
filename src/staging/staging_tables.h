// The field lists of the staging tables whose structure is fixed (the location and cost tables
// take theirs from the project's own tables), for the builders and for whoever writes such
// tables without a project, such as the export's tests.
#pragma once

#include <vector>

#include "engine/types/field_def.h"

namespace tovantra::staging {

// XQVITEMS.DB, keyed on its first field.
std::vector<engine::FieldDef> ItemFields();
// XQVOPTIONS.DB, keyed on its first two fields.
std::vector<engine::FieldDef> OptionFields();

}  // namespace tovantra::staging
