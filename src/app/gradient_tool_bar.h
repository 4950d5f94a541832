// The main window's tool bar with its gradient background.
#pragma once

#include <QToolBar>

namespace tovantra::app {

class GradientToolBar : public QToolBar {
  Q_OBJECT
 public:
  explicit GradientToolBar(QWidget* parent = nullptr);

  // Paints the background of the given area; the buttons draw themselves over it.
  void ToolBarCustomDraw(QPainter& painter, const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tovantra::app
