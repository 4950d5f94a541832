#include "export/export_queries.h"

namespace tovantra::exporting {

QStringList LocationsSql() {
  return {
      R"(SELECT DISTINCT L.Location, L.Link_loc, L.Parent, L.Link_Level, L.Drawing, L.Section, L.WidePath)",
      R"(FROM xlocation.db AS L)",
      R"(JOIN xQvItems as T ON (L.Link_loc=T.Link_loc))",
      R"(WHERE T.Link_Phs=:Phs)",
      R"(ORDER BY  L.location)",
  };
}

QStringList ProdItemsSql() {
  return {
      R"(SELECT T.Link_loc, T.Lineid, T.Item, T.Link_prod, T.Export, T.SectionName,)",
      R"(T.Qty, T.Width, T.Height, T.Depth, T.Comments, T.Reference, T.Weight, )",
      R"( T.Link_phs, T.Phase, T.Category, T.Library, T.G1, T.G2, T.G3)",
      R"(FROM xlocation.db AS L JOIN xqvitems.db As T ON L.link_loc=T.Link_loc)",
      R"(WHERE (T.Link_phs=:Phs) AND (T.Link_loc=:Loc))",
      R"(ORDER BY T.Item)",
  };
}

QStringList ProdOptionsSql() {
  return {
      R"(SELECT  *)",
      R"(FROM xqvoptions AS O)",
      R"(WHERE O.lineid=:LineId)",
  };
}

QStringList PhaseLaborSql() {
  return {
      R"(SELECT C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, C.Link_cost as Id, T.Link_Phs,)",
      R"(SUM(C.Qty) as SumQty, SUM(C.Qty2) as SumQty2, C.Uom, C.Desct, C.Export, C.UnitCost, Sum(C.Cost) as SumCost, Sum(C.Cost2) as SumCost2)",
      R"(FROM xQvItems AS T JOIN xQvCosts as C ON T.LineId=C.Link_QuantivPrd)",
      R"(WHERE (C.GrpType="L") AND (T.Link_Phs=1))",
      R"(GROUP BY T.Link_Phs, C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, C.Desct, C.Export, C.Uom, C.Link_Cost, C.UnitCost)",
  };
}

QStringList PhaseMaterialSql() {
  return {
      R"(SELECT C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, C.Link_cost as Id, T.Link_Phs,)",
      R"(SUM(C.Qty) as SumQty, SUM(C.Qty2) as SumQty2, C.Uom, C.Desct, C.Export, C.UnitCost, Sum(C.Cost) as SumCost, Sum(C.Cost2) as SumCost2,)",
      R"(C.Waste, C.Weight, C.MatDate, C.MatTime, C.MatImage1, C.MatImage2, C.Supplier, C.Phone, C.Web, C.COC)",
      R"(FROM xQvItems AS T JOIN xQvCosts as C ON T.LineId=C.Link_QuantivPrd)",
      R"(WHERE (C.GrpType="C") AND (T.Link_Phs=1))",
      R"(GROUP BY T.Link_Phs, C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, C.Desct, C.Export, C.Uom, C.Link_Cost, C.UnitCost,)",
      R"(C.Waste, C.Weight, C.MatDate, C.MatTime, C.MatImage1, C.MatImage2, C.Supplier, C.Phone, C.Web, C.COC)",
  };
}

QString PhaseWhere(const char* grpType, qint32 linkPhs) {
  return QStringLiteral(R"(WHERE (C.GrpType="%1")AND(T.Link_Phs=%2))")
      .arg(QLatin1String(grpType))
      .arg(linkPhs);
}

QString LocationWhere(const char* grpType, qint32 linkPhs, qint32 linkLoc) {
  return QStringLiteral(R"(WHERE (C.GrpType="%1")AND(T.Link_Phs=%2)AND(T.Link_loc=%3))")
      .arg(QLatin1String(grpType))
      .arg(linkPhs)
      .arg(linkLoc);
}

QString ItemWhere(const char* grpType, qint32 lineId) {
  return QStringLiteral(R"(WHERE (C.GrpType="%1")AND(T.LineID=%2))")
      .arg(QLatin1String(grpType))
      .arg(lineId);
}

}  // namespace tovantra::exporting
