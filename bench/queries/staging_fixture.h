#pragma once

#include <QString>

namespace tovantra::bench {

struct StagingSize {
  int locations = 2000;
  int items = 20000;
  int phaseItems = 2000;  // item lines of phase 1, the phase that is exported
  int phases = 50;
  int costsPerItem = 5;
  int optionsPerItem = 2;
};

// Writes the four staging tables (xLocation, xQvItems, xQvCosts, xQvOptions) with the fields the
// export queries read, filled deterministically, into `folder`.
void writeStagingTables(const QString& folder, const StagingSize& size);

}  // namespace tovantra::bench
