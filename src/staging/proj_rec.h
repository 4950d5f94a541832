// The opened project's header and its four client contacts, as the export and the dialogs read
// them.
#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace tovantra::staging {

struct TContactRec {
  qint32 Link = 0;  // LinkClient of the client; -1 when the project names none
  QString Name;
  QString MainContact;
  QString Address;
  QString CityLine;  // City + ", " + Prov + " " + Postal
  QString Postal;
  QString Phone;
  QString Fax;
  QString Web;
};

struct TProjRec {
  QString Estimator;
  QString TableVersion;
  QDateTime ClosingDate;
  QDateTime ClosingTime;
  QDateTime PlanDate;
  QDateTime ProjectedStartDate;
  qint32 ProjectedDuration = 0;
  double BidAmount = 0;
  std::array<TContactRec, 5> Contacts;  // 1 to 4; slot 0 is unused
  double CostMaterial = 0;
  double CostLabor = 0;
  double CostMaterial2 = 0;
  double CostLabor2 = 0;
  double QtyLabor = 0;
  double QtyLabor2 = 0;
  double CostBuy = 0;
  double CostAllow = 0;
  double CostGC = 0;
  double Tax1 = 0;
  double Tax2 = 0;
  qint32 MuMaterial = 0;
  qint32 MuMaterial2 = 0;
  qint32 MuLabor = 0;
  qint32 MuLabor2 = 0;
  qint32 MuBuyout = 0;
  qint32 MuProfit = 0;
};

// The city line of a contact: both separators always, also around empty parts.
QString CityLine(const QString& city, const QString& prov, const QString& postal);

}  // namespace tovantra::staging
