// The query workload of exporting one phase: the five export queries with their per-use WHERE
// lines, run through the session over staging tables of a large project (2,000 locations, 20,000
// item lines of which 2,000 in the exported phase, 100,000 cost lines). Baseline: reading the
// same four tables once through the table store, in the same run.
//
// usage: bench_export_queries [FOLDER]
#include "engine/paradox/paradox_table.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "platform/malloc_tuning.h"
#include "staging_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace tovantra::engine;

namespace {

const QStringList kLocations = {QStringLiteral("SELECT DISTINCT L.Location, L.Link_loc, L.Parent, "
                                               "L.Link_Level, L.Drawing, L.Section, L.WidePath"),
                                QStringLiteral("FROM xlocation.db AS L"),
                                QStringLiteral("JOIN xQvItems as T ON (L.Link_loc=T.Link_loc)"),
                                QStringLiteral("WHERE T.Link_Phs=:Phs"),
                                QStringLiteral("ORDER BY  L.location")};
const QStringList kProdItems = {
    QStringLiteral("SELECT T.Link_loc, T.Lineid, T.Item, T.Link_prod, T.Export, T.SectionName,"),
    QStringLiteral("T.Qty, T.Width, T.Height, T.Depth, T.Comments, T.Reference, T.Weight, "),
    QStringLiteral(" T.Link_phs, T.Phase, T.Category, T.Library, T.G1, T.G2, T.G3"),
    QStringLiteral("FROM xlocation.db AS L JOIN xqvitems.db As T ON L.link_loc=T.Link_loc"),
    QStringLiteral("WHERE (T.Link_phs=:Phs) AND (T.Link_loc=:Loc)"),
    QStringLiteral("ORDER BY T.Item")};
const QStringList kProdOptions = {QStringLiteral("SELECT  *"),
                                  QStringLiteral("FROM xqvoptions AS O"),
                                  QStringLiteral("WHERE O.lineid=:LineId")};
const QStringList kPhaseLabor = {
    QStringLiteral("SELECT C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, "
                   "C.Link_cost as Id, T.Link_Phs,"),
    QStringLiteral("SUM(C.Qty) as SumQty, SUM(C.Qty2) as SumQty2, C.Uom, C.Desct, C.Export, "
                   "C.UnitCost, Sum(C.Cost) as SumCost, Sum(C.Cost2) as SumCost2"),
    QStringLiteral("FROM xQvItems AS T JOIN xQvCosts as C ON T.LineId=C.Link_QuantivPrd"),
    QStringLiteral("WHERE (C.GrpType=\"L\") AND (T.Link_Phs=1)"),
    QStringLiteral("GROUP BY T.Link_Phs, C.GrpType2, C.Library, C.Category, C.LibExport, "
                   "C.CatExport, C.Desct, C.Export, C.Uom, C.Link_Cost, C.UnitCost")};
const QStringList kPhaseMaterial = {
    QStringLiteral("SELECT C.GrpType2, C.Library, C.Category, C.LibExport, C.CatExport, "
                   "C.Link_cost as Id, T.Link_Phs,"),
    QStringLiteral("SUM(C.Qty) as SumQty, SUM(C.Qty2) as SumQty2, C.Uom, C.Desct, C.Export, "
                   "C.UnitCost, Sum(C.Cost) as SumCost, Sum(C.Cost2) as SumCost2,"),
    QStringLiteral("C.Waste, C.Weight, C.MatDate, C.MatTime, C.MatImage1, C.MatImage2, C.Supplier, "
                   "C.Phone, C.Web, C.COC"),
    QStringLiteral("FROM xQvItems AS T JOIN xQvCosts as C ON T.LineId=C.Link_QuantivPrd"),
    QStringLiteral("WHERE (C.GrpType=\"C\") AND (T.Link_Phs=1)"),
    QStringLiteral("GROUP BY T.Link_Phs, C.GrpType2, C.Library, C.Category, C.LibExport, "
                   "C.CatExport, C.Desct, C.Export, C.Uom, C.Link_Cost, C.UnitCost,"),
    QStringLiteral("C.Waste, C.Weight, C.MatDate, C.MatTime, C.MatImage1, C.MatImage2, C.Supplier, "
                   "C.Phone, C.Web, C.COC")};

struct Workload {
  Session session;
  Query locations{session}, items{session}, options{session}, labor{session}, material{session};
  long queries = 0;
  long rows = 0;

  explicit Workload(const QString& folder) {
    session.database(QStringLiteral("TempAlias")).addParam(QStringLiteral("Path=") + folder);
    for (auto [q, sql] : {std::pair{&locations, &kLocations},
                          {&items, &kProdItems},
                          {&options, &kProdOptions},
                          {&labor, &kPhaseLabor},
                          {&material, &kPhaseMaterial}}) {
      q->setDatabaseName(QStringLiteral("TempAlias"));
      q->setSql(*sql);
    }
  }
  void run(Query& q) {
    q.close();
    q.open();
    ++queries;
    for (q.first(); !q.eof(); q.next()) ++rows;
  }
  void costs(const QString& laborWhere, const QString& materialWhere) {
    labor.close();
    labor.setSqlLine(3, laborWhere);
    run(labor);
    material.close();
    material.setSqlLine(4, materialWhere);
    run(material);
  }
  void exportPhase(int phs) {
    const QString phase = QString::number(phs);
    costs(QStringLiteral("WHERE (C.GrpType=\"L\")AND(T.Link_Phs=%1)").arg(phase),
          QStringLiteral("WHERE (C.GrpType=\"C\")AND(T.Link_Phs=%1)").arg(phase));
    locations.setParam(QStringLiteral("Phs"), Value::integer(phs));
    run(locations);
    std::vector<qint64> locs;
    for (locations.first(); !locations.eof(); locations.next())
      locs.push_back(locations.asInteger(QStringLiteral("Link_Loc")));
    for (qint64 l : locs) {
      const QString where =
          QStringLiteral(")AND(T.Link_Phs=%1)AND(T.Link_loc=%2)").arg(phase).arg(l);
      costs(QStringLiteral("WHERE (C.GrpType=\"L\"") + where,
            QStringLiteral("WHERE (C.GrpType=\"C\"") + where);
      items.setParam(QStringLiteral("Phs"), Value::integer(phs));
      items.setParam(QStringLiteral("Loc"), Value::integer(l));
      run(items);
      std::vector<qint64> lines;
      for (items.first(); !items.eof(); items.next())
        lines.push_back(items.asInteger(QStringLiteral("LineId")));
      for (qint64 id : lines) {
        options.setParam(QStringLiteral("LineId"), Value::integer(id));
        run(options);
        costs(QStringLiteral("WHERE (C.GrpType=\"L\")AND(T.LineID=%1)").arg(id),
              QStringLiteral("WHERE (C.GrpType=\"C\")AND(T.LineID=%1)").arg(id));
      }
    }
  }
};

double seconds(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  // Measured as the program runs: with its huge-page heap (TOVANTRA_PLAIN_MALLOC=1 for without).
  tovantra::platform::preferHugePageMalloc(argv);
  QCoreApplication app(argc, argv);
  QTemporaryDir tmp;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
  tovantra::bench::writeStagingTables(folder, {});

  QElapsedTimer t;
  t.start();
  std::size_t read = 0;
  for (const char* name : {"xLocation.DB", "xQvItems.DB", "xQvCosts.DB", "xQvOptions.DB"})
    read += ParadoxTable(QDir(folder).filePath(QString::fromLatin1(name))).readAll().size();
  const double baseline = seconds(t);

  Workload w(folder);
  t.restart();
  w.exportPhase(1);
  const double total = seconds(t);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("heap: %s\n", tovantra::platform::hugePageMallocActive() ? "huge pages" : "plain");
  std::printf("staging tables: %zu records read once through the store in %.1f ms (baseline)\n",
              read, baseline * 1e3);
  std::printf(
      "export workload: %ld queries, %ld rows in %.1f ms; %.0f queries/s; ratio %.2f x baseline\n",
      w.queries, w.rows, total * 1e3, w.queries / total, total / baseline);
  std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
