#include "staging/phase_views.h"

#include <gtest/gtest.h>

namespace tovantra::staging {
namespace {

core::TExportRec threePhases(int phaseIndex) {
  core::TExportRec state;
  state.PhaseIndex = phaseIndex;
  for (qint32 link : {7, 3, 12}) state.Phases.append({QString("P%1").arg(link), "d", link});
  return state;
}

TEST(PhaseViews, RememberedPhaseIsSelectedOrTheFirstOrNone) {
  struct Case {
    int remembered;
    int phases;
    int selected;
    qint32 linkPhs;
  } cases[] = {
      {1, 3, 1, 3},    // still in the list
      {2, 3, 2, 12},   // the last one
      {3, 3, 0, 7},    // beyond the end: the first
      {-1, 3, 0, 7},   // nothing remembered: the first
      {0, 0, -1, -1},  // no phases: no selection, no phase for the views
  };
  for (const Case& c : cases) {
    core::TExportRec state = threePhases(c.remembered);
    state.Phases = state.Phases.mid(0, c.phases);
    state.LinkPhs = -1;
    EXPECT_EQ(ChooseRememberedPhase(state), c.selected) << c.remembered << "/" << c.phases;
    EXPECT_EQ(state.PhaseIndex, c.phases ? c.selected : c.remembered);
    EXPECT_EQ(state.LinkPhs, c.linkPhs);
  }
}

TEST(PhaseViews, ExportedMarksComeFromTheRememberedLinksAsWholeNumbers) {
  core::TExportRec state = threePhases(0);
  state.MruPhases = {"12", "1", "30"};
  MarkExportedFromMemory(state);
  EXPECT_FALSE(state.Phases[0].Exported);  // 7
  EXPECT_FALSE(state.Phases[1].Exported);  // 3 is not "30"
  EXPECT_TRUE(state.Phases[2].Exported);   // 12
}

TEST(PhaseViews, QuantitiesShowTwoDecimalsWithTheLocaleSeparators) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  QLocale bare = us;
  bare.setNumberOptions(QLocale::OmitGroupSeparator);
  struct Case {
    double value;
    QLocale locale;
    const char* text;
  } cases[] = {
      {1234.5, us, "1,234.50"}, {1234.5, de, "1.234,50"},          {0, us, "0.00"},
      {-0.5, us, "-0.50"},      {1234567.891, us, "1,234,567.89"}, {1234.5, bare, "1,234.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuantityText(c.value, c.locale), c.text) << c.value;
}

TEST(PhaseViews, FilterNamesThePhaseLink) {
  EXPECT_EQ(PhaseFilter(12), "Link_Phs=12");
  EXPECT_EQ(PhaseFilter(-1), "Link_Phs=-1");
}

}  // namespace
}  // namespace tovantra::staging
