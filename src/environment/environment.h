// Everything the program knows of the estimating application for one run: its registry, the
// database session, the environment record and the project chosen in the catalogue.
#pragma once

#include "engine/session.h"
#include "environment/project_catalogue.h"
#include "environment/quantiv_rec.h"
#include "platform/registry.h"

namespace tovantra::environment {

struct Environment {
  platform::Registry Registry;
  engine::Session Session;
  TQuantivRec QuantivRec;
  TOpenRec OpenRec;
};

}  // namespace tovantra::environment
