// How values are written into the export file: the ERP reads them as the user's Windows wrote
// them, so numbers, dates and times follow the user's locale through fixed patterns.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace tovantra::exporting {

class ExportFormat {
 public:
  explicit ExportFormat(const QLocale& locale = QLocale::system());

  // At most 15 significant digits, no trailing zeros, no thousands separator, the locale's
  // decimal separator; scientific form ("1E-5", "1.5E15") below 0.0001 and from 10^15 up.
  QString Number(long double value) const;
  static QString Integer(qint64 value) { return QString::number(value); }
  // "mmmm, dd, yyyy"; no date is day zero of the old date system, 30 December 1899.
  QString Date(const QDate& date) const;
  // "hh:nn"; no time is midnight.
  static QString Time(const QTime& time);
  // A tab, CR or LF inside a value would split its record for the ERP: each becomes one blank.
  static QString Text(const QString& text);

 private:
  QLocale locale_;
  QString decimal_;
};

}  // namespace tovantra::exporting
