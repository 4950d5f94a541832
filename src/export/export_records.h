// The record lines of the export file: a keyword, then each value after a tab.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/app_rec.h"
#include "engine/types/dataset.h"
#include "export/export_format.h"
#include "staging/proj_rec.h"

namespace tovantra::exporting {

// The opened project as its catalogue names it.
struct ProjectNames {
  QString ShortName;
  QString LongName;
};

class ExportRecords {
 public:
  explicit ExportRecords(ExportFormat format) : format_(std::move(format)) {}

  const ExportFormat& format() const { return format_; }

  QString Project(const ProjectNames& names, const staging::TProjRec& header,
                  const staging::TContactRec& contact) const;
  QString Client(const staging::TContactRec& contact) const;
  QString Release(const core::TPhaseRec& phase, qint32 linkPhs) const;
  // The current row of the locations query.
  QString Location(const engine::Dataset& row) const;
  // The current row of the item query, inside location `linkLoc` of phase `linkPhs`.
  QString Product(const engine::Dataset& row, qint32 linkLoc, qint32 linkPhs,
                  const QString& options) const;
  // The current row of a labour or material summary.
  QString Labor(const QString& keyword, qint32 ownerId, const engine::Dataset& row) const;
  QString Material(const QString& keyword, qint32 ownerId, const engine::Dataset& row) const;

 private:
  QStringList laborValues(qint32 ownerId, const engine::Dataset& row) const;
  QString number(const engine::Dataset& row, const char* field) const;
  static QString integer(const engine::Dataset& row, const char* field);
  static QString text(const engine::Dataset& row, const char* field);

  ExportFormat format_;
};

// "Export=OptStrValue, " for every row of the item's options query, in the query's order.
QString OptionsList(engine::Dataset& options);

// The quantity before waste: sum / (100 - waste) * 100; none when the waste is 100 or more.
std::optional<long double> GrossQuantity(double sum, double waste);

// The contact chosen by ContactType (1 to 4); none for any other value.
const staging::TContactRec* ChosenContact(const staging::TProjRec& header, qint32 contactType);

}  // namespace tovantra::exporting
