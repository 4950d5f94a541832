// The user's details from the project space's user table and recent projects from the registry.
#pragma once

#include "core/reporter.h"
#include "engine/session.h"
#include "environment/quantiv_rec.h"
#include "platform/registry.h"

namespace tovantra::environment {

// Fills FullName, Title, Mobile and Email of UserName from System/Users.db. A table of one
// field is a bare list of names: the full name is then the user name.
void FillmyUser(engine::Session& session, TQuantivRec& rec, core::Reporter& reporter);

// MRU[1] to MRU[5] from the user's MRULIST key; empty when the key is missing.
void FillMRU(const platform::Registry& registry, TQuantivRec& rec);

}  // namespace tovantra::environment
