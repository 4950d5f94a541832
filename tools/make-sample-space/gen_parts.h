#pragma once

// The steps of generateProject, each filling some tables' worth of a project's content from the
// parts filled before it.
#include "content.h"
#include "prng.h"
#include "space_plan.h"

namespace tovantra::samplespace::gen {

void addLibraries(ProjectContent& c);  // libraries, categories, units of measure
void addClients(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addSymbolsAndGroups(ProjectContent& c, const ProjectSize& size);
void addPhasesAndRevisions(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addMaterials(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addProducts(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addLocations(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addItemLines(ProjectContent& c, const ProjectSize& size, Prng& rng);
void addOptions(ProjectContent& c, Prng& rng);
void addHeader(ProjectContent& c, const ProjectPlan& plan, Prng& rng);

// Link of the category or unit of that name; the generator's own tables always hold it.
int categoryId(const ProjectContent& c, const QString& name);
int unitId(const ProjectContent& c, const QString& name);

}  // namespace tovantra::samplespace::gen
