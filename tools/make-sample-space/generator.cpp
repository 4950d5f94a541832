#include "generator.h"

#include "gen_parts.h"

namespace tovantra::samplespace {

ProjectContent generateProject(const ProjectPlan& plan, std::uint64_t seed) {
  const std::uint64_t projectSeed = derivedSeed(seed, plan.shortName.toLatin1().constData());
  auto rng = [projectSeed](const char* part) { return Prng(derivedSeed(projectSeed, part)); };
  ProjectContent c;
  gen::addLibraries(c);
  Prng clients = rng("clients"), phases = rng("phases"), materials = rng("materials");
  Prng products = rng("products"), locations = rng("locations"), items = rng("items");
  Prng options = rng("options"), header = rng("header");
  gen::addClients(c, plan.size, clients);
  gen::addSymbolsAndGroups(c, plan.size);
  gen::addPhasesAndRevisions(c, plan.size, phases);
  gen::addMaterials(c, plan.size, materials);
  gen::addProducts(c, plan.size, products);
  gen::addLocations(c, plan.size, locations);
  gen::addItemLines(c, plan.size, items);
  gen::addOptions(c, options);
  gen::addHeader(c, plan, header);
  return c;
}

}  // namespace tovantra::samplespace
