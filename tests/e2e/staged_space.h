// A sample space on disk and its projects staged one at a time through the data module, as
// opening a project in the program does; what the export needs of each project comes with it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/app_rec.h"
#include "engine/session.h"
#include "environment/quantiv_rec.h"
#include "export/export_records.h"
#include "staging/data_module.h"
#include "support/recording_reporter.h"

namespace tovantra::e2e {

using SilentReporter = tovantra::testing::RecordingReporter;

class StagedSpace {
 public:
  // Writes the small sample space with `seed` into `folder`.
  StagedSpace(const QString& folder, std::uint64_t seed);

  // Project folders of the space (their short names), in name order.
  QStringList Projects() const;
  // Stages `project`; false (with the messages in reporter.messages) when the build aborted.
  bool Stage(const QString& project);
  // The staged project's names from the catalogue and its phases from phase.db, in key order.
  exporting::ProjectNames Names(const QString& project);
  QList<core::TPhaseRec> Phases(const QString& project);

  QString StagingFolder() const { return app.myTemp; }
  QString ProjectFolder(const QString& project) const;

  engine::Session session;
  core::TAppRec app;
  environment::TQuantivRec quantiv;
  staging::TProjRec header;
  bool aborted = false;
  SilentReporter reporter;

 private:
  QString root_;
  staging::TDataModule1 dm_;
};

}  // namespace tovantra::e2e
