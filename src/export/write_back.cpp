#include "export/write_back.h"

#include "engine/table.h"
#include "export/error_text.h"

namespace tovantra::exporting {

namespace {

// One guarded write of one field of the current line. A failed write is abandoned and passed on
// with its own error, so the message names what went wrong (a missing milestone field, a line
// that cannot be stored) rather than the closed table met afterwards.
void writeField(engine::Table& table, const QString& field, const engine::Value& value) {
  try {
    table.edit();
    table.setValue(field, value);
    table.post();
  } catch (...) {
    table.cancel();
    throw;
  }
}

}  // namespace

WriteBackSettings WriteBackSettingsOf(const core::TAppRec& app) {
  return {app.IncMileLog, app.IncRefLog, app.MileIndex};
}

QString MilestoneFieldName(qint32 mileIndex) {
  return (QStringLiteral("M") + QString::number(qint64(mileIndex) + 1)).left(2);
}

QString WorkOrderNote(const QDateTime& now, const QLocale& locale) {
  return QStringLiteral("VT WorkOrder: ") +
         locale.standaloneMonthName(now.date().month(), QLocale::LongFormat) +
         QStringLiteral(" %1, %2 - %3:%4")
             .arg(now.date().day())
             .arg(now.date().year(), 4, 10, QLatin1Char('0'))
             .arg(now.time().hour(), 2, 10, QLatin1Char('0'))
             .arg(now.time().minute(), 2, 10, QLatin1Char('0'));
}

WriteBackResult DoLogging(const WriteBackContext& context, const WriteBackSettings& settings,
                          qint32 linkPhs) {
  if (!settings.IncMileLog && !settings.IncRefLog) return WriteBackResult::NothingToDo;
  if (!context.reporter.AskYesNo(QLatin1String(kWriteBackQuestion)))
    return WriteBackResult::Declined;
  const QString milestone = MilestoneFieldName(settings.MileIndex);

  engine::Table table(context.session);
  table.setDatabaseName(context.projectDatabase);
  table.setTableName(QStringLiteral("QNTV_PRD.db"));
  WriteBackResult result = WriteBackResult::Written;
  QString line;  // the line being written, for the message when it fails
  try {
    table.setFilter(QStringLiteral("Link_Phs=%1").arg(linkPhs));
    table.setFiltered(true);
    table.open();
    table.first();
    const int count = table.recordCount();
    context.reporter.SetProgressRange(0, count);
    context.reporter.SetProgress(0);
    for (int i = 1; i <= count; ++i) {
      context.reporter.SetProgress(i);
      context.status.ShowStatus(0, QStringLiteral("Logging item %1\\%2").arg(i).arg(count));
      line = QStringLiteral("Item line %1\\%2: ").arg(i).arg(count);
      if (settings.IncMileLog) writeField(table, milestone, engine::Value::integer(1));
      if (settings.IncRefLog)
        writeField(table, QStringLiteral("REFERENCE"),
                   engine::Value::text(WorkOrderNote(context.now(), context.locale)));
      line.clear();
      table.next();
    }
    table.close();  // the lines written are saved here, all at once
  } catch (const std::exception& e) {
    // The engine's text says why (the project open in the estimating application, a line
    // changed by another user); the line tells the user how far the write-back got.
    context.reporter.Message(QStringLiteral("Error opening table \r\n") + line + ErrorText(e));
    result = WriteBackResult::Failed;
  }
  context.reporter.SetProgress(0);
  context.status.ShowStatus(0, context.projectFolder);
  // After a failure: saves the lines written before it. The failure is reported already; one
  // of this close adds nothing the user can act on.
  try {
    table.close();
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace tovantra::exporting
