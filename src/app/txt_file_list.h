// The export files of the import folder: "*.txt" only, with open, rename and delete.
#pragma once

#include <QTreeView>
#include <functional>

class QFileSystemModel;

namespace tovantra::app {

class TxtFileList : public QTreeView {
  Q_OBJECT
 public:
  using Opener = std::function<void(const QString& path)>;
  using Confirm = std::function<bool(const QString& question)>;

  explicit TxtFileList(QWidget* parent = nullptr);

  void SetMask(const QString& mask);
  void SetRootFolder(const QString& folder);
  QString RootFolder() const;
  QStringList SelectedFiles() const;
  QFileSystemModel* Model() const { return model_; }

  void SetOpener(Opener opener) { opener_ = std::move(opener); }
  void SetConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

  void OpenSelected();
  void RenameCurrent();
  // Deletes the selected files after the user agreed; returns how many went.
  int DeleteSelected();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFileSystemModel* model_;
  Opener opener_;
  Confirm confirm_;
};

}  // namespace tovantra::app
