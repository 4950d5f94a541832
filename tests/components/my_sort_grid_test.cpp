#include "components/my_sort_grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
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

TEST_F(GridTest, ScrollBarOnlyWhenRowsDoNotFitAndOneRowPerNotch) {
  for (const auto& [rows, shown] : {std::pair{5, false}, std::pair{60, true}}) {
    makeTable(rows);
    grid_.refresh();
    EXPECT_EQ(grid_.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, shown) << rows;
  }
  QScrollBar* bar = grid_.verticalScrollBar();
  bar->setValue(0);
  const QPoint centre = grid_.viewport()->rect().center();
  QWheelEvent up(centre, grid_.viewport()->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {},
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid_.viewport(), &up);
  EXPECT_EQ(bar->value(), 0);
  QWheelEvent down(centre, grid_.viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid_.viewport(), &down);
  QApplication::sendEvent(grid_.viewport(), &down);
  EXPECT_EQ(bar->value(), 2);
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
