// The work-order trace that a confirmed export leaves in the project: a milestone flag and/or a
// dated note in the reference field of every item line of the exported phase. The only write
// into an estimating project; it goes through in-place updates, so only those fields change.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

#include "core/app_rec.h"
#include "core/reporter.h"
#include "core/status.h"
#include "engine/session.h"

namespace tovantra::exporting {

struct WriteBackSettings {
  bool IncMileLog = false;
  bool IncRefLog = false;
  qint32 MileIndex = 0;
};

WriteBackSettings WriteBackSettingsOf(const core::TAppRec& app);

// "M" and MileIndex + 1, cut to two characters: "M1" to "M8"; -1 gives "M0".
QString MilestoneFieldName(qint32 mileIndex);

// "VT WorkOrder: " and the moment as "mmmm d, yyyy - hh:nn" in the locale's month names.
QString WorkOrderNote(const QDateTime& now, const QLocale& locale);

struct WriteBackContext {
  engine::Session& session;
  QString projectDatabase;  // alias or folder of the opened project
  QString projectFolder;    // shown in the status line when the write-back ends
  core::Reporter& reporter;
  core::StatusChannel& status;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  QLocale locale = QLocale::system();
};

enum class WriteBackResult {
  NothingToDo,  // neither setting is on: no question asked
  Declined,     // the user answered anything but Yes
  Written,      // every item line of the phase was written
  Failed,       // reported; lines written before the failure stay written
};

inline constexpr const char* kWriteBackQuestion =
    "Write logging to Quantiv Milestone/Refernce for current Phase?";

WriteBackResult DoLogging(const WriteBackContext& context, const WriteBackSettings& settings,
                          qint32 linkPhs);

}  // namespace tovantra::exporting
