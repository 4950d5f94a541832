#include "environment/quantiv_registry.h"

#include "core/debug_log.h"
#include "environment/registry_values.h"
#include "platform/folders.h"

namespace tovantra::environment {

namespace {

struct LabelRow {
  const char* name;
  const char* fallback;     // what a read gives when the value or the key is missing
  const char* provisional;  // what a reset record holds until the labels are read
  QString TLabelRec::*field;
};

// In the order the labels are read; the milestone marks are read on demand and not kept. The
// provisional texts are the estimating application's older names for four labels; they never
// outlive start-up, where the registry read always follows the reset.
const LabelRow kLabels[] = {
    {"Location1", "Location", "Location", &TLabelRec::Location1},
    {"Location2", "Drawing", "Drawing", &TLabelRec::Location2},
    {"Location3", "Section", "Section", &TLabelRec::Location3},
    {"Location4", "Scope", "Notes", &TLabelRec::Location4},
    {"Contact1", "Contact1", "Contact1", &TLabelRec::Contact1},
    {"Contact2", "Contact2", "Contact2", &TLabelRec::Contact2},
    {"Contact3", "Contact3", "Contact3", &TLabelRec::Contact3},
    {"Contact4", "Contact4", "Contact4", &TLabelRec::Contact4},
    {"Alteration1", "Phase", "Phase", &TLabelRec::Alteration1},
    {"Alteration2", "Revision", "Revision", &TLabelRec::Alteration2},
    {"Alteration3", "Phase2", "Phase2", &TLabelRec::Alteration3},
    {"Alteration4", "Revision2", "Revision2", &TLabelRec::Alteration4},
    {"Markup1", "Markup", "Markup", &TLabelRec::Markup1},
    {"Markup2", "Profit", "Fee", &TLabelRec::Markup2},
    {"Material1", "Direct", "Direct", &TLabelRec::Material1},
    {"Material2", "InDirect", "Indirect", &TLabelRec::Material2},
    {"Labor1", "Direct", "Direct", &TLabelRec::Labor1},
    {"Labor2", "InDirect", "Indirect", &TLabelRec::Labor2},
};
constexpr int kStoredLabels = int(std::size(kLabels));

QString readSystemValue(const platform::Registry& registry, const QString& name) {
  platform::RegAccessor accessor(registry);
  accessor.setRootKey(platform::TRegRoots::LOCAL_MACHINE);
  QString result;
  if (accessor.openKey(SystemKeyPath(), false)) result = ReadStringOr(accessor, name);
  accessor.closeKey();
  return result;
}

// A value on a line left out reads as its default, and the log is where the user's support finds
// why. Only the first lines are named: a file that is damaged throughout must not push everything
// else out of the log.
void logLinesLeftOut(const platform::Registry& registry) {
  for (const QString& line : registry.skippedLines())
    core::WriteDebugLog("Registry line left out: " + line);
  const int more = registry.skippedLineCount() - int(registry.skippedLines().size());
  if (more > 0) core::WriteDebugLog(QString("Registry: %1 more lines left out").arg(more));
}

}  // namespace

QString SystemKeyPath() {
  return QString(kQuantivKey) + "SYSTEM";
}

QString LabelsKeyPath() {
  return QString(kQuantivKey) + "Labels";
}

void ResetQuantivRec(TQuantivRec& rec) {
  const QString keptShortName = rec.ProjectShortName;
  rec = TQuantivRec{};
  rec.ProjectShortName = keptShortName;
  rec.SystemName = "QuantivSystem";
  for (const LabelRow& row : kLabels) rec.Labels.*row.field = row.provisional;
}

QString ReadDataPath(const platform::Registry& registry) {
  QString path = readSystemValue(registry, "DATAPATH");
  if (path.endsWith('\\') || (path.endsWith('/') && path.size() > 1)) path.chop(1);
  return registry.drives().toLocal(path);
}

QString ReadLastUser(const platform::Registry& registry) {
  return readSystemValue(registry, "LASTUSER");
}

void LocateDataPath(TQuantivRec& rec, const platform::Registry& registry,
                    const QString& programFolder) {
  rec.DataPath = ReadDataPath(registry);
  rec.UserName = ReadLastUser(registry);
  if (!platform::folderExists(SystemFolderOf(rec.DataPath))) {
    rec.DataPath = programFolder;
    const QString parent = programFolder + "/..";
    if (!platform::folderExists(SystemFolderOf(programFolder)) &&
        platform::folderExists(SystemFolderOf(parent)))
      rec.DataPath = parent;
  }
  LoadLabels(rec.Labels, MakeLabelReader(registry));
}

void LoadQuantivRec(TQuantivRec& rec, const platform::Registry& registry,
                    const QString& programFolder, core::Reporter& reporter) {
  ResetQuantivRec(rec);
  logLinesLeftOut(registry);
  try {
    LocateDataPath(rec, registry, programFolder);
  } catch (const platform::RegistryError& error) {
    reporter.Message(error.message());
  }
}

QString LabelValueName(LabelValue label) {
  const int n = int(label);
  return n < kStoredLabels ? kLabels[n].name : QString("Mile%1").arg(n - kStoredLabels + 1);
}

QString LabelDefault(LabelValue label) {
  const int n = int(label);
  return n < kStoredLabels ? kLabels[n].fallback : LabelValueName(label);
}

TIniOut MakeLabelReader(const platform::Registry& registry) {
  TIniOut reader(registry);
  reader.RegistryRoot = platform::TRegRoots::LOCAL_MACHINE;
  return reader;
}

QString ReadLabel(const TIniOut& labelReader, LabelValue label) {
  return labelReader.ReadRegString(LabelsKeyPath(), LabelValueName(label), LabelDefault(label));
}

QString ReadMileLabel(const TIniOut& labelReader, int n) {
  return ReadLabel(labelReader, LabelValue(int(LabelValue::Mile1) + n - 1));
}

void LoadLabels(TLabelRec& labels, const TIniOut& labelReader) {
  for (int n = 0; n < kStoredLabels; ++n)
    labels.*kLabels[n].field = ReadLabel(labelReader, LabelValue(n));
  // The estimating application tells the two columns of each pair apart by name.
  if (labels.Material1 == labels.Material2) labels.Material2 += "1";
  if (labels.Labor1 == labels.Labor2) labels.Labor2 += "1";
}

}  // namespace tovantra::environment
