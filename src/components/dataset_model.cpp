#include "components/dataset_model.h"

#include <QLocale>

namespace tovantra::components {

namespace {

QString display(const engine::Value& value) {
  switch (value.kind()) {
    case engine::Value::Kind::Timestamp:
      return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case engine::Value::Kind::Date:
      return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    default:
      return value.toText();
  }
}

}  // namespace

void DatasetModel::setDataset(engine::Dataset* dataset, std::vector<GridColumn> columns) {
  beginResetModel();
  dataset_ = dataset;
  columns_ = std::move(columns);
  endResetModel();
}

int DatasetModel::fieldOf(int column) const {
  if (!dataset_ || !dataset_->active()) return -1;
  if (columns_.empty()) return column < int(dataset_->fields().size()) ? column : -1;
  if (column < 0 || column >= int(columns_.size())) return -1;
  return dataset_->fieldIndex(columns_[std::size_t(column)].fieldName);
}

void DatasetModel::reload() {
  beginResetModel();
  endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !dataset_ || !dataset_->active()) return 0;
  return dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !dataset_) return 0;
  if (!columns_.empty()) return int(columns_.size());
  return dataset_->active() ? int(dataset_->fields().size()) : 0;
}

engine::Value DatasetModel::valueAt(const QModelIndex& index) const {
  const int field = index.isValid() ? fieldOf(index.column()) : -1;
  if (field < 0 || index.row() >= dataset_->recordCount()) return {};
  // Reading a row moves the dataset's cursor; the current record must stay where the user is.
  const int current = dataset_->recNo();
  dataset_->moveTo(index.row());
  engine::Value value = dataset_->value(field);
  dataset_->moveTo(current);
  return value;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  if (fieldOf(index.column()) < 0 || index.row() >= dataset_->recordCount()) return {};
  return display(valueAt(index));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString();
  if (section < int(columns_.size())) return columns_[std::size_t(section)].title;
  const int field = fieldOf(section);
  return field < 0 ? QVariant() : QVariant(dataset_->fields()[std::size_t(field)].name);
}

}  // namespace tovantra::components
