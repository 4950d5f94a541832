// The estimating application's installation settings: data path, last user and label names.
#pragma once

#include <QString>

#include "core/reporter.h"
#include "environment/ini_out.h"
#include "environment/quantiv_rec.h"
#include "platform/registry.h"

namespace tovantra::environment {

inline constexpr const char* kQuantivKey = "SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\";
QString SystemKeyPath();  // kQuantivKey + "SYSTEM"
QString LabelsKeyPath();  // kQuantivKey + "Labels"

void ResetQuantivRec(TQuantivRec& rec);

// DATAPATH without one trailing separator; empty when the key or the value is missing, or when
// the value holds no text (logged). A drive-letter path is mapped through the registry's drives.
QString ReadDataPath(const platform::Registry& registry);
QString ReadLastUser(const platform::Registry& registry);

// Settles DataPath (with the program folder and its parent as fallbacks when the registry's
// path has no System folder), UserName, and loads the labels.
void LocateDataPath(TQuantivRec& rec, const platform::Registry& registry,
                    const QString& programFolder);

// The start's share of the environment: the record reset, then LocateDataPath. A damaged value is
// reported and the rest reads as defaults: it must not keep the program from starting. The lines
// of the registry file that were left out are named in the debug log.
void LoadQuantivRec(TQuantivRec& rec, const platform::Registry& registry,
                    const QString& programFolder, core::Reporter& reporter);

// The label values under the Labels key, with the name each reads as when it is missing.
enum class LabelValue {
  Location1,
  Location2,
  Location3,
  Location4,
  Contact1,
  Contact2,
  Contact3,
  Contact4,
  Alteration1,
  Alteration2,
  Alteration3,
  Alteration4,
  Markup1,
  Markup2,
  Material1,
  Material2,
  Labor1,
  Labor2,
  Mile1,
  Mile2,
  Mile3,
  Mile4,
  Mile5,
  Mile6,
  Mile7,
  Mile8,
};
QString LabelValueName(LabelValue label);
QString LabelDefault(LabelValue label);

// The reader that the labels go through: LOCAL_MACHINE.
TIniOut MakeLabelReader(const platform::Registry& registry);
QString ReadLabel(const TIniOut& labelReader, LabelValue label);
// Milestone mark n (1 to 8).
QString ReadMileLabel(const TIniOut& labelReader, int n);

void LoadLabels(TLabelRec& labels, const TIniOut& labelReader);

}  // namespace tovantra::environment
