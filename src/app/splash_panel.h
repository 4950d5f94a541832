// The splash page: logo, title, copyright line and version, centred on a white panel.
#pragma once

#include <QFrame>
#include <QImage>

class QLabel;

namespace tovantra::app {

class TSplashPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TSplashPanel(QWidget* parent = nullptr);

  void setMyLogo(const QImage& logo);
  void setMyTitle(const QString& text);
  void setMyCopyright(const QString& text);
  void setMyVersion(const QString& text);
  const QImage& myLogo() const { return logo_; }
  QString myTitle() const { return title_; }
  QString myCopyright() const { return copyright_; }
  QString myVersion() const { return version_; }

  // Centres the logo both ways and stacks the three texts under it.
  void LayoutPass();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage logo_;
  QString title_;
  QString copyright_;
  QString version_;
  QLabel* image_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* copyrightLabel_ = nullptr;
  QLabel* versionLabel_ = nullptr;
};

// The picture of the splash page.
QImage MakeSplashLogo();

}  // namespace tovantra::app
