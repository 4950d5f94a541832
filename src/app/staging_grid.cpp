#include "app/staging_grid.h"

#include <QHeaderView>

#include <QPainter>
#include <QStyledItemDelegate>

#include "staging/phase_views.h"

namespace tovantra::app {

namespace {

class StagingGridDelegate : public QStyledItemDelegate {
 public:
  StagingGridDelegate(components::TMySortGrid& grid, StagingGridSetup setup, QLocale locale)
      : QStyledItemDelegate(&grid), grid_(grid), setup_(std::move(setup)), locale_(locale) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (isQuantity(index)) {
      paintQuantity(*painter, option, index);
    } else {
      QStyledItemDelegate::paint(painter, option, index);
    }
    if (endsGroup(index)) {
      painter->save();
      painter->setPen(QPen(option.palette.color(QPalette::Dark), 2));
      painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  QString fieldName(int column) const {
    const auto& columns = grid_.model().columns();
    return column >= 0 && column < int(columns.size()) ? columns[std::size_t(column)].fieldName
                                                       : QString();
  }

  // Case-sensitive on purpose: only the column named exactly "Qty" is a quantity.
  bool isQuantity(const QModelIndex& index) const {
    return setup_.FormatQuantities && fieldName(index.column()) == QLatin1String("Qty");
  }

  void paintQuantity(QPainter& painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    painter.fillRect(option.rect,
                     option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter.save();
    painter.setFont(option.font);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const double qty = grid_.model().valueAt(index).toDouble();
    DrawQuantityCell(painter, option.rect, staging::QuantityText(qty, locale_));
    painter.restore();
  }

  bool endsGroup(const QModelIndex& index) const {
    const components::DatasetModel& model = grid_.model();
    if (index.row() + 1 >= model.rowCount()) return false;
    int groupColumn = -1;
    for (int c = 0; c < model.columnCount(); ++c)
      if (fieldName(c) == setup_.GroupField) groupColumn = c;
    if (groupColumn < 0) return false;
    return model.data(model.index(index.row(), groupColumn), Qt::DisplayRole) !=
           model.data(model.index(index.row() + 1, groupColumn), Qt::DisplayRole);
  }

  components::TMySortGrid& grid_;
  StagingGridSetup setup_;
  QLocale locale_;
};

}  // namespace

void DrawQuantityCell(QPainter& painter, const QRect& cell, const QString& text) {
  const int width = painter.fontMetrics().horizontalAdvance(text);
  const int left = cell.width() < width + 4 ? cell.left() : cell.right() + 1 - 4 - width;
  painter.drawText(QRect(left, cell.top(), width + 1, cell.height()), Qt::AlignLeft | Qt::AlignTop,
                   text);
}

void SetUpStagingGrid(components::TMySortGrid& grid, engine::Dataset& dataset,
                      const StagingGridSetup& setup, const QLocale& locale) {
  grid.setItemDelegate(new StagingGridDelegate(grid, setup, locale));
  grid.setDataset(&dataset, setup.Columns);
  grid.setWordWrap(true);
  grid.setShowGrid(true);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The views keep the staging order of their queries: their titles are labels, not sort buttons.
  grid.horizontalHeader()->setSectionsClickable(false);
}

}  // namespace tovantra::app
