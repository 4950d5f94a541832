// The About box: the product's texts and a summary of the settings and folders in use.
#pragma once

#include <QDialog>

#include "core/app_rec.h"
#include "environment/quantiv_rec.h"
#include "platform/version.h"
#include "staging/proj_rec.h"

class QLabel;
class QPlainTextEdit;

namespace tovantra::app {

class TAboutFrm : public QDialog {
  Q_OBJECT
 public:
  struct Sources {
    platform::VersionInfo Version;
    QString ExecutableFile;  // its time stamp stands for the build date
    const core::TAppRec& App;
    const environment::TQuantivRec& Quantiv;
    const staging::TProjRec& Proj;
  };

  explicit TAboutFrm(Sources sources, QWidget* parent = nullptr);

  // Fills the labels, the icon and the summary; each showing does so first.
  void FormActivate();
  // Shows the box modally: 1 for OK.
  int ShowModal();
  // ProductName + ": " + FileVersion + " (" + the executable's date and time + ")".
  QString GetProductInfo() const;
  static QString YesNo(bool value);
  const platform::VersionInfo& Version() const { return sources_.Version; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* placedLabel(QWidget* parent, const QString& name, const QString& text, int x, int y);

  Sources sources_;
  QLabel* imgProgIcon_ = nullptr;
  QLabel* lblProductName_ = nullptr;
  QLabel* lblVersion_ = nullptr;
  QLabel* lblCompiled_ = nullptr;
  QLabel* lblCopyright_ = nullptr;
  QLabel* lblComments_ = nullptr;
  QPlainTextEdit* Memo1_ = nullptr;
};

}  // namespace tovantra::app
