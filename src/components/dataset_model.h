// Shows the rows of an engine dataset in a view, in the dataset's current order.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "engine/types/dataset.h"

namespace tovantra::components {

struct GridColumn {
  QString fieldName;
  QString title;
  int widthChars = 0;  // display width in characters; 0 = the view's default
};

class DatasetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DatasetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // `columns` empty: every field of the dataset, titled by its name.
  void setDataset(engine::Dataset* dataset, std::vector<GridColumn> columns);
  engine::Dataset* dataset() const { return dataset_; }
  const std::vector<GridColumn>& columns() const { return columns_; }
  // Field number of a view column in the dataset; -1 when unknown.
  int fieldOf(int column) const;
  // Re-reads everything after the dataset was reopened, sorted or moved to other rows.
  void reload();
  // The stored value behind a cell; null when the cell shows no field.
  engine::Value valueAt(const QModelIndex& index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  engine::Dataset* dataset_ = nullptr;
  std::vector<GridColumn> columns_;
};

}  // namespace tovantra::components
