#include "export/export_records.h"

namespace tovantra::exporting {

namespace {

QString recordLine(const QString& keyword, const QStringList& values) {
  return keyword + QLatin1Char('\t') + values.join(QLatin1Char('\t'));
}

}  // namespace

QString ExportRecords::number(const engine::Dataset& row, const char* field) const {
  return format_.Number(row.asFloat(QLatin1String(field)));
}

QString ExportRecords::integer(const engine::Dataset& row, const char* field) {
  return ExportFormat::Integer(row.asInteger(QLatin1String(field)));
}

QString ExportRecords::text(const engine::Dataset& row, const char* field) {
  return ExportFormat::Text(row.asString(QLatin1String(field)));
}

QString ExportRecords::Project(const ProjectNames& names, const staging::TProjRec& h,
                               const staging::TContactRec& contact) const {
  return recordLine(
      QStringLiteral("PROJECT"),
      {QStringLiteral("0"), ExportFormat::Text(names.ShortName), ExportFormat::Text(names.LongName),
       format_.Number(h.CostMaterial), format_.Number(h.CostMaterial2), format_.Number(h.CostLabor),
       format_.Number(h.CostLabor2), format_.Number(h.CostBuy), format_.Number(h.CostAllow),
       format_.Number(h.CostGC), format_.Number(h.QtyLabor), format_.Number(h.QtyLabor2),
       format_.Number(h.BidAmount), ExportFormat::Text(contact.Name)});
}

QString ExportRecords::Client(const staging::TContactRec& c) const {
  return recordLine(
      QStringLiteral("CLIENT"),
      {ExportFormat::Integer(c.Link), ExportFormat::Text(c.Name), ExportFormat::Text(c.MainContact),
       ExportFormat::Text(c.Address), ExportFormat::Text(c.CityLine), ExportFormat::Text(c.Phone),
       ExportFormat::Text(c.Fax), ExportFormat::Text(c.Web)});
}

QString ExportRecords::Release(const core::TPhaseRec& phase, qint32 linkPhs) const {
  return recordLine(QStringLiteral("RELEASE"),
                    {ExportFormat::Integer(linkPhs), ExportFormat::Text(phase.Name),
                     ExportFormat::Text(phase.Desct), format_.Date(phase.Issue_Date.date()),
                     format_.Date(phase.End_Date.date())});
}

QString ExportRecords::Location(const engine::Dataset& row) const {
  return recordLine(
      QStringLiteral("LOCATION"),
      {integer(row, "Link_loc"), integer(row, "Parent"), integer(row, "Link_Level"),
       text(row, "Location"), text(row, "Drawing"), text(row, "Section"), text(row, "WidePath")});
}

QString ExportRecords::Product(const engine::Dataset& row, qint32 linkLoc, qint32 linkPhs,
                               const QString& options) const {
  return recordLine(
      QStringLiteral("PRODUCT"),
      {integer(row, "LineId"), ExportFormat::Integer(linkLoc), ExportFormat::Integer(linkPhs),
       integer(row, "Link_prod"), text(row, "Item"), text(row, "Export"), number(row, "Qty"),
       number(row, "Width"), number(row, "Height"), number(row, "Depth"),
       ExportFormat::Text(options), text(row, "Library"), text(row, "Category"), text(row, "G1"),
       text(row, "G2"), text(row, "G3"), number(row, "Weight"), text(row, "Comments"),
       text(row, "Reference")});
}

QStringList ExportRecords::laborValues(qint32 ownerId, const engine::Dataset& row) const {
  // The summaries name the cost item's link "Id".
  return {integer(row, "Id"),      ExportFormat::Integer(ownerId),
          text(row, "GrpType2"),   text(row, "Library"),
          text(row, "LibExport"),  text(row, "Category"),
          text(row, "CatExport"),  number(row, "SumQty"),
          number(row, "SumQty2"),  text(row, "Uom"),
          text(row, "Desct"),      text(row, "Export"),
          number(row, "UnitCost"), number(row, "SumCost"),
          number(row, "SumCost2")};
}

QString ExportRecords::Labor(const QString& keyword, qint32 ownerId,
                             const engine::Dataset& row) const {
  return recordLine(keyword, laborValues(ownerId, row));
}

QString ExportRecords::Material(const QString& keyword, qint32 ownerId,
                                const engine::Dataset& row) const {
  QStringList values = laborValues(ownerId, row);
  const double waste = row.asFloat(QStringLiteral("Waste"));
  const auto gross = GrossQuantity(row.asFloat(QStringLiteral("SumQty")), waste);
  const auto gross2 = GrossQuantity(row.asFloat(QStringLiteral("SumQty2")), waste);
  values << format_.Number(waste) << (gross ? format_.Number(*gross) : QStringLiteral("0"))
         << (gross2 ? format_.Number(*gross2) : QStringLiteral("0"))
         << format_.Date(row.value(QStringLiteral("MatDate")).toDate())
         << ExportFormat::Time(row.value(QStringLiteral("MatTime")).toTime())
         << number(row, "Weight") << text(row, "MatImage1") << text(row, "MatImage2")
         << text(row, "Supplier") << text(row, "Phone") << text(row, "Web") << text(row, "COC");
  return recordLine(keyword, values);
}

QString OptionsList(engine::Dataset& options) {
  QString list;
  for (options.first(); !options.eof(); options.next())
    list += options.asString(QStringLiteral("Export")) + QLatin1Char('=') +
            options.asString(QStringLiteral("OptStrValue")) + QStringLiteral(", ");
  return list;
}

std::optional<long double> GrossQuantity(double sum, double waste) {
  if (waste >= 100) return std::nullopt;
  return static_cast<long double>(sum) / (100.0L - waste) * 100.0L;
}

const staging::TContactRec* ChosenContact(const staging::TProjRec& header, qint32 contactType) {
  if (contactType < 1 || contactType > 4) return nullptr;
  return &header.Contacts[std::size_t(contactType)];
}

}  // namespace tovantra::exporting
