#include "app/folder_browser.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <tuple>

namespace tovantra::app {

namespace {

// Qt's own dialog lays itself out in a grid; the text goes in a new first row above it all.
void putTextOnTop(QFileDialog& dialog, const QString& text) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  auto* label = new QLabel(text, &dialog);
  label->setObjectName("lblBrowserText");
  label->setWordWrap(true);
  if (!grid) return;
  QList<std::tuple<QLayoutItem*, int, int, int, int>> items;
  while (grid->count() > 0) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(0, &row, &column, &rows, &columns);
    items.append({grid->takeAt(0), row, column, rows, columns});
  }
  const int width = std::max(1, grid->columnCount());
  grid->addWidget(label, 0, 0, 1, width);
  for (const auto& [item, row, column, rows, columns] : items)
    grid->addItem(item, row + 1, column, rows, columns);
}

}  // namespace

bool FolderBrowser::Execute(QWidget* parent) {
  QFileDialog dialog(parent, Caption);
  dialog.setObjectName("StBrowser1");
  // The desktop's own dialog has no room for the text.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  if (!SelectedFolder.isEmpty()) dialog.setDirectory(SelectedFolder);
  putTextOnTop(dialog, Text);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  SelectedFolder = QDir::toNativeSeparators(dialog.selectedFiles().first());
  return true;
}

}  // namespace tovantra::app
