// The estimating application's own tables, as the sample space holds them, through the engine:
// the SQL texts that read project tables directly, filters, and the work-order write-back.
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_family.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "engine/table.h"
#include "engine/types/engine_error.h"
#include "space_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;
using namespace tovantra::samplespace::testing;

namespace {

// A private copy of one project, so that writes leave the shared space as made.
QString copyProject(const QString& shortName, const QTemporaryDir& dir) {
  const QDir source(projectFolder(shortName));
  for (const QString& name : source.entryList(QDir::Files))
    QFile::copy(source.filePath(name), QDir(dir.path()).filePath(name));
  return dir.path();
}

std::unique_ptr<Query> query(Session& session, const QString& folder, const QStringList& lines) {
  auto q = std::make_unique<Query>(session);
  q->setDatabaseName(folder);
  q->setSql(lines);
  q->open();
  return q;
}

}  // namespace

TEST(SpaceQueries, CatalogueListsProjectsButNotLibraries) {
  Session session;
  auto q = query(session, systemFolder(),
                 {QStringLiteral("Select * from Projname where not(Projname.reservedlibrary =1)")});
  QStringList titles;
  for (q->first(); !q->eof(); q->next()) titles << q->asString(QStringLiteral("longname"));
  EXPECT_EQ(
      titles,
      (QStringList{QStringLiteral("Harbour View Condos"), QStringLiteral("Maple Street Clinic"),
                   QStringLiteral("Office Block"), QStringLiteral("Office Block 2")}));
  for (const char* column : {"LongName", "ShortName", "Modified", "Password", "ReservedLibrary"})
    EXPECT_GE(q->fieldIndex(QString::fromLatin1(column)), 0) << column;
  q->moveTo(2);
  EXPECT_EQ(q->asString(QStringLiteral("SHORTNAME")), QStringLiteral("OFFICEBLK"));
  EXPECT_EQ(q->asDateTime(QStringLiteral("Modified")).date(), QDate(2024, 11, 18));
}

TEST(SpaceQueries, ClientContactsBySlot) {
  Session session;
  const QString folder = projectFolder(QStringLiteral("OFFICEBLK"));
  Table project(session);
  project.setDatabaseName(folder);
  project.setTableName(QStringLiteral("Project.db"));
  project.open();
  const qint64 contact1 = project.asInteger(QStringLiteral("LINK_CONTACT1"));
  EXPECT_TRUE(project.isNull(QStringLiteral("LINK_CONTACT3")));
  for (const auto& [link, rows] : {std::pair{contact1, 1}, std::pair{qint64(-1), 0}}) {
    auto q = query(session, folder,
                   {QStringLiteral("SELECT * from Client"),
                    QStringLiteral("WHERE Client.LinkClient=%1").arg(link)});
    EXPECT_EQ(q->recordCount(), rows) << link;
    if (rows) {
      EXPECT_FALSE(q->asString(QStringLiteral("Name")).isEmpty());
    }
  }
}

TEST(SpaceQueries, CostTableWithoutCostCode) {
  Session session;
  auto check = [&](const char* project) {
    return query(
        session, projectFolder(QString::fromLatin1(project)),
        {QStringLiteral("SELECT COUNT(*) AS N FROM \"QNTV_CST.db\" T WHERE T.CostType = \"L0\"")});
  };
  EXPECT_GT(check("OFFICEBLK")->asInteger(QStringLiteral("N")), 0);
  try {
    check("OFFICEBLK2");
    FAIL() << "a missing COSTTYPE field went unnoticed";
  } catch (const EngineError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("CostType"), Qt::CaseInsensitive)) << e.what();
  }
}

// Marks every item line of one phase as the work-order write-back does, then reads the result
// back through a query and directly from the file.
TEST(SpaceQueries, WriteBackOfOnePhase) {
  QTemporaryDir dir;
  const QString folder = copyProject(QStringLiteral("OFFICEBLK"), dir);
  const QString path = resolveTablePath(folder, QStringLiteral("qntv_prd"));
  const qint64 sizeBefore = QFileInfo(path).size();
  const std::vector<Record> before = ParadoxTable(path).readAll();
  Session session;
  session.database(QStringLiteral("ProjectAlias")).addParam(QStringLiteral("Path=") + folder);
  auto phases = query(
      session, folder,
      {QStringLiteral("SELECT Link_Phs, COUNT(*) AS N FROM \"qntv_prd.db\" GROUP BY Link_Phs")});
  const qint64 phase = phases->asInteger(QStringLiteral("Link_Phs"));
  const qint64 lines = phases->asInteger(QStringLiteral("n"));
  ASSERT_GT(lines, 0);

  Table items(session);
  items.setDatabaseName(QStringLiteral("ProjectAlias"));
  items.setTableName(QStringLiteral("QNTV_PRD.db"));
  items.setFilter(QStringLiteral("Link_Phs=%1").arg(phase));
  items.setFiltered(true);
  items.open();
  ASSERT_EQ(items.recordCount(), lines);
  for (items.first(); !items.eof(); items.next()) {
    items.edit();
    items.setValue(QStringLiteral("M3"), Value::integer(1));
    items.post();
    items.edit();
    items.setValue(QStringLiteral("REFERENCE"),
                   Value::text(QStringLiteral("VT WorkOrder: December 11, 2026 - 09:15")));
    items.post();
  }
  auto marked =
      query(session, QStringLiteral("ProjectAlias"),
            {QStringLiteral("SELECT COUNT(*) AS N FROM \"Qntv_prd.db\" T WHERE T.M3 = 1 AND "
                            "T.Reference = \"VT WorkOrder: December 11, 2026 - 09:15\"")});
  EXPECT_EQ(marked->asInteger(QStringLiteral("N")), lines);
  items.close();

  // The file keeps its size and every record in its place: the phase's lines differ only in the
  // two fields written, every other line not at all.
  EXPECT_EQ(QFileInfo(path).size(), sizeBefore);
  ParadoxTable table(path);
  const std::vector<Record> after = table.readAll();
  ASSERT_EQ(after.size(), before.size());
  const TableSchema schema = table.schema();
  const auto phaseField = std::size_t(schema.fieldIndex(QStringLiteral("Link_Phs")));
  const auto m3 = std::size_t(schema.fieldIndex(QStringLiteral("M3")));
  const auto reference = std::size_t(schema.fieldIndex(QStringLiteral("Reference")));
  qint64 changed = 0;
  for (std::size_t r = 0; r < before.size(); ++r) {
    Record expected = before[r];
    if (expected[phaseField].toInt() == phase) {
      expected[m3] = after[r][m3];
      expected[reference] = after[r][reference];
      EXPECT_EQ(after[r][m3].toInt(), 1) << "record " << r;
      ++changed;
    }
    for (std::size_t f = 0; f < expected.size(); ++f)
      EXPECT_TRUE(after[r][f] == expected[f])
          << "record " << r << " field " << schema.fields[f].name.toStdString() << ": "
          << after[r][f].toText().toStdString() << " was " << before[r][f].toText().toStdString();
  }
  EXPECT_EQ(changed, lines);
}
