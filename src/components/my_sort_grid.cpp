#include "components/my_sort_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "components/sql_order.h"
#include "components/table_sort.h"
#include "engine/sql/query.h"
#include "engine/table.h"

namespace tovantra::components {

namespace {

// Paints the sort arrow at the right of the sorted column's title.
class ArrowHeader : public QHeaderView {
 public:
  explicit ArrowHeader(TMySortGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int section) const override {
    painter->save();
    QHeaderView::paintSection(painter, rect, section);
    painter->restore();
    if (section != grid_->SortedColumn()) return;
    const int size = 8;
    const int left = rect.right() - size - 4;
    const int top = (rect.top() + rect.bottom() - size / 2) / 2;
    QPolygon arrow;
    if (grid_->ArrowDescending()) {
      arrow << QPoint(left, top) << QPoint(left + size, top)
            << QPoint(left + size / 2, top + size / 2);
    } else {
      arrow << QPoint(left, top + size / 2) << QPoint(left + size, top + size / 2)
            << QPoint(left + size / 2, top);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
  }

 private:
  TMySortGrid* grid_;
};

// Lets the form colour each cell by its place among the visible rows.
class CellColorDelegate : public QStyledItemDelegate {
 public:
  explicit CellColorDelegate(TMySortGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!grid_->OnCalcCellColors) return QStyledItemDelegate::paint(painter, option, index);
    const bool highlighted = option.state & QStyle::State_Selected;
    const int visibleRow = index.row() - qMax(0, grid_->rowAt(0));
    QColor background = highlighted ? option.palette.color(QPalette::Highlight)
                                    : option.palette.color(QPalette::Base);
    QColor font = option.palette.color(QPalette::Text);
    grid_->OnCalcCellColors(visibleRow, highlighted, background, font);
    painter->fillRect(option.rect, background);
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    plain.palette.setColor(QPalette::Text, font);
    plain.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, plain, index);
  }

 private:
  TMySortGrid* grid_;
};

bool sortableType(engine::FieldType type) {
  return !engine::isBlobType(type) && type != engine::FieldType::Bcd &&
         type != engine::FieldType::Bytes;
}

}  // namespace

TMySortGrid::TMySortGrid(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new ArrowHeader(this));
  setItemDelegate(new CellColorDelegate(this));
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setFixedWidth(12);
  horizontalHeader()->setStretchLastSection(false);
  OnSortError = [this](const QString& message) {
    QMessageBox::critical(this, "toVantra", message);
  };
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    const int field = model_.fieldOf(section);
    if (field >= 0) TitleButtonClick(dataset()->fields()[std::size_t(field)].name);
  });
}

void TMySortGrid::setDataset(engine::Dataset* dataset, std::vector<GridColumn> columns) {
  model_.setDataset(dataset, std::move(columns));
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && this->dataset() && this->dataset()->active())
              this->dataset()->moveTo(current.row());
          });
  setColumnWidths();
}

void TMySortGrid::setColumnWidths() {
  stretchedField_.clear();
  savedWidth_ = 0;
  const int charWidth = fontMetrics().averageCharWidth();
  const auto& columns = model_.columns();
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].widthChars > 0) setColumnWidth(int(c), columns[c].widthChars * charWidth + 8);
}

void TMySortGrid::refresh() {
  model_.reload();
  showCurrentRecord();
  applyScrollBarRule();
  fillWidth();
}

void TMySortGrid::showCurrentRecord() {
  engine::Dataset* data = dataset();
  if (!data || !data->active() || data->recNo() < 0) return;
  const QModelIndex index = model_.index(data->recNo(), 0);
  setCurrentIndex(index);
  scrollTo(index);
}

void TMySortGrid::TitleButtonClick(const QString& fieldName) {
  if (busy_) return;
  busy_ = true;
  bool ascending = !lastAscending_;
  if (fieldName != lastField_) {
    ascending = DefaultSortAscending;
    lastField_ = fieldName;
  }
  auto* query = dynamic_cast<engine::Query*>(dataset());
  savedSql_ = query ? query->sql() : QStringList{};
  int column = 0;
  for (int c = 0; c < model_.columnCount(); ++c) {
    const int field = model_.fieldOf(c);
    if (field >= 0 && dataset()->fields()[std::size_t(field)].name == fieldName) {
      column = c;
      break;
    }
  }
  try {
    SortColumn(column, ascending, false);
  } catch (const std::exception& error) {
    sortedColumn_ = kNoArrow;
    refresh();
    if (OnSortError) OnSortError(QString::fromUtf8(error.what()));
  }
  lastAscending_ = ascending;
  busy_ = false;
}

bool TMySortGrid::canSort(int column) const {
  const engine::Dataset* data = dataset();
  const int field = model_.fieldOf(column);
  return data && data->active() && field >= 0 &&
         sortableType(data->fields()[std::size_t(field)].type);
}

bool TMySortGrid::SortColumn(int column, bool ascending, bool caseSensitive) {
  bool sorted = false;
  if (canSort(column)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      sorted = sortDataset(column, ascending, caseSensitive);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
  }
  sortedColumn_ = sorted ? column : kNoArrow;
  arrowDescending_ = !ascending;
  refresh();
  horizontalHeader()->viewport()->update();
  return sorted;
}

bool TMySortGrid::sortDataset(int column, bool ascending, bool caseSensitive) {
  engine::Dataset* data = dataset();
  const QString fieldName = data->fields()[std::size_t(model_.fieldOf(column))].name;
  if (auto* query = dynamic_cast<engine::Query*>(data)) {
    // A click without a title (a direct call) sorts from the query's current text.
    if (savedSql_.isEmpty()) savedSql_ = query->sql();
    const bool done = RewriteOrderBy(*query, savedSql_, fieldName, ascending);
    savedSql_.clear();
    return done;
  }
  if (auto* table = dynamic_cast<engine::Table*>(data)) {
    // The engine's tables are all local Paradox files.
    return SortTableByIndex(*table, fieldName, ascending, "PARADOX", caseSensitive);
  }
  return false;
}

void TMySortGrid::wheelEvent(QWheelEvent* event) {
  // The wheel moves the current record, one per notch whatever the desktop's wheel setting, as
  // a data grid's scroll bar stands for the record position rather than the view's.
  const int step = event->angleDelta().y() > 0 ? -1 : event->angleDelta().y() < 0 ? 1 : 0;
  const QModelIndex current = currentIndex();
  const engine::Dataset* data = dataset();
  const int row = current.isValid() ? current.row() : data && data->active() ? data->recNo() : -1;
  const int target = qMin(row + step, model_.rowCount() - 1);
  if (step != 0 && row >= 0 && target >= 0 && target != row) {
    const QModelIndex index = model_.index(target, qMax(0, current.column()));
    setCurrentIndex(index);
    scrollTo(index);
  }
  event->accept();
}

void TMySortGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  applyScrollBarRule();
  fillWidth();
}

void TMySortGrid::updateGeometries() {
  QTableView::updateGeometries();
  applyScrollBarRule();
}

void TMySortGrid::applyScrollBarRule() {
  const engine::Dataset* data = dataset();
  if (!data || !data->active()) return;
  const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
  const int visibleRows = viewport()->height() / rowHeight;
  const bool needed = data->recordCount() > visibleRows;
  const auto policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
}

// Widens the last column to the grid's edge, never below its own width.
void TMySortGrid::fillWidth() {
  const int last = model_.columnCount() - 1;
  if (!FillFullWidth || last < 0 || fitting_) return;
  fitting_ = true;
  const int field = model_.fieldOf(last);
  const QString name = field >= 0 ? dataset()->fields()[std::size_t(field)].name : QString();
  if (name != stretchedField_) {
    stretchedField_ = name;
    savedWidth_ = columnWidth(last);
  }
  int others = 0;
  for (int c = 0; c < last; ++c) others += columnWidth(c);
  const int room = viewport()->width() - others;
  setColumnWidth(last, qMax(room, savedWidth_));
  fitting_ = false;
}

}  // namespace tovantra::components
