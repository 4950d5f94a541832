#include "app/gradient_tool_bar.h"

#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include "app/gradient.h"

namespace tovantra::app {

GradientToolBar::GradientToolBar(QWidget* parent) : QToolBar(parent) {
  setObjectName("ToolBar");
  setMovable(false);
  setFloatable(false);
  setFixedHeight(29);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void GradientToolBar::ToolBarCustomDraw(QPainter& painter, const QRect& rect) {
  const QColor menuColor = QApplication::palette("QMenu").color(QPalette::Window);
  PaintToolBarGradient(painter, rect, menuColor);
}

void GradientToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ToolBarCustomDraw(painter, rect());
}

}  // namespace tovantra::app
