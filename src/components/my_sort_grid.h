// A data grid whose column titles sort the dataset behind it: a query by rewriting its ORDER BY
// clause, a table by an index on the column. An arrow in the title shows the sorted column.
#pragma once

#include <QStringList>
#include <QTableView>
#include <functional>

#include "components/dataset_model.h"

namespace tovantra::components {

class TMySortGrid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int kNoArrow = -300;

  explicit TMySortGrid(QWidget* parent = nullptr);

  bool DefaultSortAscending = true;
  bool FillFullWidth = false;
  QString KeyField;
  QString KeyScanField;
  // Colours of one cell, asked for each painted cell with its row among the visible rows.
  std::function<void(int visibleRow, bool highlighted, QColor& background, QColor& font)>
      OnCalcCellColors;
  // Shows an error that escapes a sort (a rewritten text the engine rejects).
  std::function<void(const QString& message)> OnSortError;

  void setDataset(engine::Dataset* dataset, std::vector<GridColumn> columns = {});
  engine::Dataset* dataset() const { return model_.dataset(); }
  DatasetModel& model() { return model_; }
  // Re-reads the dataset and selects its current record.
  void refresh();
  // Selects the dataset's current record.
  void showCurrentRecord();

  void TitleButtonClick(const QString& fieldName);
  bool SortColumn(int column, bool ascending, bool caseSensitive);
  int SortedColumn() const { return sortedColumn_; }
  bool ArrowDescending() const { return arrowDescending_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;

 private:
  bool canSort(int column) const;
  bool sortDataset(int column, bool ascending, bool caseSensitive);
  void applyScrollBarRule();
  void fillWidth();
  void setColumnWidths();

  DatasetModel model_;
  bool busy_ = false;
  QString lastField_;
  bool lastAscending_ = false;
  int sortedColumn_ = -1;
  bool arrowDescending_ = false;
  QStringList savedSql_;
  QString stretchedField_;
  int savedWidth_ = 0;
  bool fitting_ = false;
};

}  // namespace tovantra::components
