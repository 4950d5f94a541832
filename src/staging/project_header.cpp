// The project header of "Project.db" and its four client contacts into ProjRec.
#include "staging/data_module.h"
#include "staging/engine_message.h"

namespace tovantra::staging {

QString CityLine(const QString& city, const QString& prov, const QString& postal) {
  return city + ", " + prov + " " + postal;
}

namespace {

QDateTime DateOr(const engine::Dataset& row, const QString& column, const QDateTime& fallback) {
  return row.isNull(column) ? fallback : row.asDateTime(column);
}

qint32 IntegerOr0(const engine::Dataset& row, const QString& column) {
  return qint32(row.asInteger(column));
}

QString TextOr(const engine::Dataset& row, const QString& column, const QString& fallback) {
  const QString text = row.asString(column);
  return text.isEmpty() ? fallback : text;
}

}  // namespace

void TDataModule1::LoadProjectHeader() {
  TProjRec& p = rec_.ProjRec;
  const engine::Dataset& t = tblProject;
  const QDateTime today(QDate::currentDate(), QTime(0, 0));
  try {
    tblProject.open();
    tblProject.first();
    LoadClientContacts();
    p.Estimator = TextOr(t, "P_ESTIMATOR", rec_.QuantivRec.UserName);
    p.TableVersion = TextOr(t, "TABLE_VER", "0.0.0.0");
    p.ClosingDate = DateOr(t, "CLOSING_DATE", today);
    p.ClosingTime = DateOr(t, "CLOSING_TIME", QDateTime(QDate(1899, 12, 30), QTime(15, 0)));
    p.PlanDate = DateOr(t, "PLAN_DATE", today);
    p.ProjectedStartDate = DateOr(t, "PROJECTED_STARTDATE", today);
    p.ProjectedDuration = IntegerOr0(t, "PROJECTED_Duration");
    p.BidAmount = t.asFloat("BID_AMOUNT");
    p.CostMaterial = t.asFloat("COST_MATERIAL");
    p.CostLabor = t.asFloat("COST_LABOR");
    p.CostMaterial2 = t.asFloat("COST_MATERIAL2");
    p.CostLabor2 = t.asFloat("COST_LABOR2");
    p.QtyLabor = t.asFloat("QTY_LABOR");
    p.QtyLabor2 = t.asFloat("QTY_LABOR2");
    p.CostBuy = t.asFloat("COST_BUY");
    p.CostAllow = t.asFloat("COST_ALLOW");
    p.CostGC = t.asFloat("COST_GC");
    p.MuMaterial = IntegerOr0(t, "MU_MATERIAL");
    p.MuLabor = IntegerOr0(t, "MU_LABOR");
    p.MuMaterial2 = IntegerOr0(t, "MU_MATERIAL2");
    p.MuLabor2 = IntegerOr0(t, "MU_LABOR2");
    p.MuBuyout = IntegerOr0(t, "MU_BUYOUT");
    p.MuProfit = IntegerOr0(t, "MU_PROFIT");
    p.Tax1 = t.asFloat("TAX1");
    p.Tax2 = t.asFloat("TAX2");
  } catch (const std::exception& error) {
    ui_.Out.Message("Error opening project.db\r\n" + EngineMessage(error));
  }
}

void TDataModule1::LoadClientContacts() {
  auto& contacts = rec_.ProjRec.Contacts;
  try {
    for (int n = 1; n <= 4; ++n) {
      const QString column = QStringLiteral("LINK_CONTACT%1").arg(n);
      contacts[n].Link = tblProject.isNull(column) ? -1 : qint32(tblProject.asInteger(column));
    }
    for (int n = 1; n <= 4; ++n) {
      TContactRec& c = contacts[n];
      qryClient.close();
      qryClient.setSql({QStringLiteral("SELECT * from Client"),
                        QStringLiteral("WHERE Client.LinkClient=%1").arg(c.Link)});
      qryClient.open();
      if (qryClient.eof()) {
        const qint32 link = c.Link;
        c = TContactRec();
        c.Link = link;
        continue;
      }
      c.Name = qryClient.asString("Name");
      c.MainContact = qryClient.asString("MainContact");
      c.Address = qryClient.asString("Address");
      c.CityLine = CityLine(qryClient.asString("City"), qryClient.asString("Prov"),
                            qryClient.asString("Postal"));
      c.Postal = qryClient.asString("Postal");
      c.Phone = qryClient.asString("Phone");
      c.Fax = qryClient.asString("Fax");
      c.Web = qryClient.asString("Web");
    }
    qryClient.close();
  } catch (const std::exception& error) {
    ui_.Out.Message("Error opening item query.\r\n" + EngineMessage(error));
  }
}

}  // namespace tovantra::staging
