#pragma once

#include "content.h"
#include "space_plan.h"

#include <cstdint>

namespace tovantra::samplespace {

// The content of one project of the plan; the same plan and seed always give the same content.
ProjectContent generateProject(const ProjectPlan& plan, std::uint64_t seed);

}  // namespace tovantra::samplespace
