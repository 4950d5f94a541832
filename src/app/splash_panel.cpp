#include "app/splash_panel.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace tovantra::app {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(at);
  label->adjustSize();
  return label;
}

}  // namespace

TSplashPanel::TSplashPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("SplashPanel1");
  resize(200, 200);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  logo_ = QImage(64, 64, QImage::Format_RGB32);
  logo_.fill(Qt::white);
  image_ = new QLabel(this);
  image_->setObjectName("SplashImage");
  image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image_->setGeometry(16, 16, 64, 64);
  image_->setPixmap(QPixmap::fromImage(logo_));

  titleLabel_ = makeLabel(this, "SplashTitle", "Title", {16, 80});
  QFont titleFont("Verdana");
  titleFont.setPointSize(17);
  titleLabel_->setFont(titleFont);
  titleLabel_->adjustSize();
  copyrightLabel_ = makeLabel(this, "SplashCopyright", "Copyright", {16, 96});
  versionLabel_ = makeLabel(this, "SplashVersion", "Version", {16, 112});
  LayoutPass();
}

void TSplashPanel::setMyLogo(const QImage& logo) {
  logo_ = logo;
  image_->setPixmap(QPixmap::fromImage(logo_));
  LayoutPass();
}

void TSplashPanel::setMyTitle(const QString& text) {
  title_ = text;
  titleLabel_->setText(text);
  titleLabel_->adjustSize();
}

void TSplashPanel::setMyCopyright(const QString& text) {
  copyright_ = text;
  copyrightLabel_->setText(text);
  copyrightLabel_->adjustSize();
}

void TSplashPanel::setMyVersion(const QString& text) {
  version_ = text;
  versionLabel_->setText(text);
  versionLabel_->adjustSize();
}

void TSplashPanel::LayoutPass() {
  if (!image_ || !titleLabel_ || !copyrightLabel_ || !versionLabel_) return;
  const int imageWidth = std::min(width(), logo_.width());
  const int imageHeight = std::min(height(), logo_.height());
  const int imageLeft = (width() - imageWidth) / 2;
  const int imageTop = (height() - imageHeight) / 2;
  image_->setGeometry(imageLeft, imageTop, imageWidth, imageHeight);
  const int titleTop = imageTop + imageHeight;
  titleLabel_->move((width() - titleLabel_->width()) / 2, titleTop);
  const int copyrightTop = titleTop + titleLabel_->height() + 4;
  const int copyrightLeft = (width() - copyrightLabel_->width()) / 2;
  copyrightLabel_->move(copyrightLeft, copyrightTop);
  versionLabel_->move(copyrightLeft, copyrightTop + 20);
}

void TSplashPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayoutPass();
}

QImage MakeSplashLogo() {
  QImage logo(420, 190, QImage::Format_RGB888);
  logo.fill(Qt::white);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, logo.height());
  sky.setColorAt(0, QColor(255, 255, 255));
  sky.setColorAt(1, QColor(196, 214, 236));
  painter.setBrush(sky);
  painter.setPen(QPen(QColor(32, 74, 135), 3));
  painter.drawRoundedRect(logo.rect().adjusted(2, 2, -3, -3), 14, 14);
  painter.setBrush(Qt::NoBrush);

  QFont big("DejaVu Sans");
  big.setPixelSize(54);
  big.setBold(true);
  painter.setFont(big);
  painter.setPen(QColor(32, 74, 135));
  painter.drawText(QRect(0, 30, logo.width(), 80), Qt::AlignCenter, "to VANTRA");

  QFont small("DejaVu Sans");
  small.setPixelSize(17);
  painter.setFont(small);
  painter.setPen(QColor(70, 70, 70));
  painter.drawText(QRect(0, 112, logo.width(), 30), Qt::AlignCenter, "Quantiv  \u2192  VANTRA ERP");
  painter.end();
  return logo;
}

}  // namespace tovantra::app
