#include "components/my_sort_grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/sql/query.h"

namespace tovantra::components {
namespace {

class GridTest : public ::testing::Test {
 protected:
  void makeTable(int rows) {
    query_.close();
    engine::TableSchema schema;
    schema.fields = {{"LongName", engine::FieldType::Alpha, 40},
                     {"ShortName", engine::FieldType::Alpha, 20},
                     {"Notes", engine::FieldType::Memo, 20}};
    schema.keyFields = 1;
    std::vector<engine::Record> records;
    for (int i = 0; i < rows; ++i)
      records.push_back({engine::Value::text(QString("Title %1").arg(i, 2, 10, QChar('0'))),
                         engine::Value::text(QString("S%1").arg(rows - i, 2, 10, QChar('0'))),
                         engine::Value::text("memo")});
    engine::writeTable(dir_.filePath("Projname.DB"), schema, records);
    query_.setDatabaseName(dir_.path());
    query_.sql() = QStringList{"Select * from Projname"};
    query_.open();
    grid_.setDataset(
        &query_,
        {{"LongName", "Project Title", 40}, {"ShortName", "Folder", 20}, {"Notes", "Notes", 10}});
    grid_.resize(500, 300);
    grid_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  }

  QString cell(int row, int column) { return grid_.model().index(row, column).data().toString(); }

  QTemporaryDir dir_;
  engine::Session session_;
  engine::Query query_{session_};
  TMySortGrid grid_;
};

TEST_F(GridTest, TitleClicksSortTheQueryAndMoveTheArrow) {
  makeTable(5);
  const auto click = [&](int section) {
    const QHeaderView* header = grid_.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  };
  click(1);
  EXPECT_EQ(grid_.SortedColumn(), 1);
  EXPECT_FALSE(grid_.ArrowDescending());
  EXPECT_EQ(cell(0, 1), "S01");
  EXPECT_EQ(query_.sql().join(' '), "Select * from Projname ORDER BY SHORTNAME ASC");
  click(1);
  EXPECT_TRUE(grid_.ArrowDescending());
  EXPECT_EQ(cell(0, 1), "S05");
  click(0);  // another title starts ascending again
  EXPECT_EQ(grid_.SortedColumn(), 0);
  EXPECT_FALSE(grid_.ArrowDescending());
  EXPECT_EQ(cell(0, 0), "Title 00");
  EXPECT_EQ(query_.sql().join(' '),
            "Select * from Projname ORDER BY LONGNAME ASC, SHORTNAME DESC ");
  click(2);  // a memo does not sort
  EXPECT_EQ(grid_.SortedColumn(), TMySortGrid::kNoArrow);
  EXPECT_EQ(cell(0, 0), "Title 00");
}

TEST_F(GridTest, ARejectedTextIsReportedAndTheArrowGoes) {
  makeTable(3);
  QStringList errors;
  grid_.OnSortError = [&](const QString& message) { errors << message; };
  query_.sql() = QStringList{"Select * from Projname where ("};
  grid_.TitleButtonClick("LongName");
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(grid_.SortedColumn(), TMySortGrid::kNoArrow);
  EXPECT_FALSE(query_.active());
}

TEST_F(GridTest, ScrollBarOnlyWhenRowsDoNotFit) {
  for (const auto& [rows, shown] : {std::pair{5, false}, std::pair{60, true}}) {
    makeTable(rows);
    grid_.refresh();
    EXPECT_EQ(grid_.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, shown) << rows;
  }
}

// The grid's scroll bar stands for the current record: each notch of the wheel moves to the
// record before or after it, as far as the first and the last.
TEST_F(GridTest, EachNotchOfTheWheelSelectsTheRecordBeforeOrAfter) {
  makeTable(60);
  grid_.refresh();
  const auto turn = [&](int notches) {
    const QPoint centre = grid_.viewport()->rect().center();
    for (int i = 0; i < qAbs(notches); ++i) {
      QWheelEvent wheel(centre, grid_.viewport()->mapToGlobal(centre), {},
                        {0, notches > 0 ? 120 : -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(grid_.viewport(), &wheel);
    }
  };
  const auto selectedRows = [&] {
    QList<int> rows;
    for (const QModelIndex& index : grid_.selectionModel()->selectedRows()) rows << index.row();
    return rows;
  };
  struct Case {
    int startRow, notches, row;  // notches > 0 turn the wheel up
  };
  for (const Case& c :
       {Case{0, 1, 0}, Case{0, -2, 2}, Case{10, 3, 7}, Case{58, -3, 59}, Case{59, 1, 58}}) {
    SCOPED_TRACE(::testing::Message() << c.startRow << " " << c.notches);
    grid_.setCurrentIndex(grid_.model().index(c.startRow, 0));
    turn(c.notches);
    EXPECT_EQ(grid_.currentIndex().row(), c.row);
    EXPECT_EQ(selectedRows(), QList<int>{c.row});
    EXPECT_EQ(query_.recNo(), c.row);
    EXPECT_EQ(query_.asString("LongName").toStdString(),
              QString("Title %1").arg(c.row, 2, 10, QChar('0')).toStdString());
    EXPECT_TRUE(grid_.viewport()->rect().contains(
        grid_.visualRect(grid_.currentIndex()).center()));  // scrolled into sight
  }
}

TEST_F(GridTest, FillFullWidthWidensTheLastColumnButNeverBelowItsWidth) {
  makeTable(3);
  grid_.FillFullWidth = true;
  const int own = grid_.columnWidth(2);
  const int first = grid_.columnWidth(0);
  grid_.resize(1200, 300);
  QApplication::processEvents();
  const int others = grid_.columnWidth(0) + grid_.columnWidth(1);
  EXPECT_EQ(grid_.columnWidth(2), grid_.viewport()->width() - others);
  EXPECT_EQ(grid_.columnWidth(0), first);
  grid_.resize(200, 300);
  QApplication::processEvents();
  EXPECT_EQ(grid_.columnWidth(2), own);
}

}  // namespace
}  // namespace tovantra::components
