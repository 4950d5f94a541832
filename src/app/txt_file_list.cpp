#include "app/txt_file_list.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace tovantra::app {

TxtFileList::TxtFileList(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this)) {
  setObjectName("Shell_ListView");
  model_->setReadOnly(false);
  model_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  model_->setNameFilterDisables(false);  // hide what the mask leaves out instead of greying it
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(this, &QTreeView::activated, this, [this] { OpenSelected(); });
}

void TxtFileList::SetMask(const QString& mask) {
  model_->setNameFilters({mask});
}

void TxtFileList::SetRootFolder(const QString& folder) {
  model_->setRootPath(folder);
  setRootIndex(model_->index(folder));
}

QString TxtFileList::RootFolder() const {
  return model_->rootPath();
}

QStringList TxtFileList::SelectedFiles() const {
  QStringList files;
  for (const QModelIndex& index : selectionModel()->selectedRows(0))
    files << model_->filePath(index);
  return files;
}

void TxtFileList::OpenSelected() {
  if (!opener_) return;
  for (const QString& file : SelectedFiles()) opener_(file);
}

void TxtFileList::RenameCurrent() {
  const QModelIndex index = currentIndex();
  if (index.isValid()) edit(index.siblingAtColumn(0));
}

int TxtFileList::DeleteSelected() {
  const QStringList files = SelectedFiles();
  if (files.isEmpty()) return 0;
  const QString question = files.size() == 1
                               ? "Delete \"" + QFileInfo(files.first()).fileName() + "\"?"
                               : QString("Delete these %1 files?").arg(files.size());
  if (confirm_ && !confirm_(question)) return 0;
  int deleted = 0;
  for (const QString& file : files) {
    if (QFile::remove(file)) ++deleted;
  }
  return deleted;
}

void TxtFileList::contextMenuEvent(QContextMenuEvent* event) {
  const bool any = !SelectedFiles().isEmpty();
  QMenu menu(this);
  menu.addAction("&Open", this, &TxtFileList::OpenSelected)->setEnabled(any);
  menu.addAction("Re&name", this, &TxtFileList::RenameCurrent)->setEnabled(any);
  menu.addSeparator();
  menu.addAction("&Delete", this, &TxtFileList::DeleteSelected)->setEnabled(any);
  menu.exec(event->globalPos());
}

void TxtFileList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
    DeleteSelected();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace tovantra::app
