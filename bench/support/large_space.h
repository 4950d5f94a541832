// The large sample space that the benchmarks of a whole project run on.
#pragma once

#include <QFileInfo>
#include <QString>

#include "sample_space.h"

namespace tovantra::bench {

// The folder of project `shortName` in the large sample space at `space`; the space (seed 1)
// is written there first when the project is missing.
inline QString largeSampleProject(const QString& space, const char* shortName) {
  const QString project = space + "/Projects/" + shortName;
  if (!QFileInfo::exists(project))
    samplespace::writeSampleSpace(space, {samplespace::SpaceSize::Large, 1});
  return project;
}

}  // namespace tovantra::bench
