#include "staging/cost_queries.h"

namespace tovantra::staging {

QStringList MaterialQuery() {
  return {
      "SELECT T.*, M.Desct, L.Name AS Library, C.Name AS Category, L.Export AS LibExport,",
      "  C.Export AS CatExport, M.SKU AS Export, U.Name AS Uom, M.Cost AS UnitCost, M.WASTE,",
      "  M.MatImage1, M.MatImage2, M.MatDate, M.MatTime, Qntv.Link_phs AS Phase,",
      "  Qntv.Link_rev AS Revision, S.Name AS Supplier, S.Phone, S.Web, S.COC",
      "FROM \"QNTV_CST.db\" T",
      "  INNER JOIN \"material.db\" M ON M.Link_mat = T.Link_cost",
      "  LEFT OUTER JOIN \"Client.db\" S ON M.Supplier = S.LinkClient",
      "  INNER JOIN \"prod_cat.db\" C ON M.Link_cat = C.Link_cat",
      "  INNER JOIN \"prod_lib.db\" L ON C.Link_lib = L.Link_lib",
      "  INNER JOIN \"Uom.db\" U ON M.Link_uom = U.Link_uom",
      "  INNER JOIN \"Qntv_prd.db\" Qntv ON T.Link_Quantivprd = Qntv.Link_Quantivprd",
      "WHERE T.GrpType = \"C\"",
  };
}

QStringList LaborQuery(bool bothLevels) {
  return {
      "SELECT T.*, P.Desct, P.Type, L.Name AS Library, C.Name AS Category,",
      "  L.Export AS LibExport, C.Export AS CatExport, P.Export, U.Name AS Uom,",
      "  P.COST AS UnitCost, Qntv.Link_phs AS Phase, Qntv.Link_rev AS Revision",
      "FROM \"QNTV_CST.db\" T",
      "  INNER JOIN \"product.db\" P ON P.Link_prod = T.Link_cost",
      "  INNER JOIN \"prod_cat.db\" C ON P.Link_cat = C.Link_cat",
      "  INNER JOIN \"prod_lib.db\" L ON C.Link_lib = L.Link_lib",
      "  INNER JOIN \"Uom.db\" U ON P.Link_uom = U.Link_uom",
      "  INNER JOIN \"Qntv_prd.db\" Qntv ON T.Link_Quantivprd = Qntv.Link_Quantivprd",
      bothLevels ? "WHERE T.GrpType = \"L\"" : "WHERE T.CostType = \"L0\"",
  };
}

}  // namespace tovantra::staging
