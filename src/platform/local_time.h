// Moments as the user's system writes them. The program means the desktop's "long time format"
// of hours, minutes and seconds; Qt's long format also names the time zone, which the logs and
// the About box do not show.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tovantra::platform {

// The time format without its time-zone field (a run of "t" outside quoted text), and without
// the blanks, commas or brackets that only set the zone apart from the other fields.
QString withoutTimeZone(const QString& timeFormat);

// The locale's long time format, without the time zone.
QString longTimeFormat(const QLocale& locale);

// The locale's short date, a space and its long time (without the zone).
QString shortDateLongTime(const QDateTime& moment, const QLocale& locale);

}  // namespace tovantra::platform
