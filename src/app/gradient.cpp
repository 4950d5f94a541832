#include "app/gradient.h"

#include <algorithm>
#include <cmath>

namespace tovantra::app {

namespace {

int clampChannel(double value) {
  return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

}  // namespace

QColor DarkerColor(const QColor& color, double factor) {
  if (factor < 0) return QColor(0, 0, 0);
  const QColor rgb = color.toRgb();
  return QColor(clampChannel(rgb.red() * factor), clampChannel(rgb.green() * factor),
                clampChannel(rgb.blue() * factor));
}

QColor GradientColor(const QColor& c1, const QColor& c2, int position, int start, int end) {
  const QColor a = c1.toRgb();
  const QColor b = c2.toRgb();
  if (position < start || start == end) return a;
  if (position > end) return b;
  const double t = double(position - start) / double(end - start);
  return QColor(clampChannel(a.red() + (b.red() - a.red()) * t),
                clampChannel(a.green() + (b.green() - a.green()) * t),
                clampChannel(a.blue() + (b.blue() - a.blue()) * t));
}

void PaintToolBarGradient(QPainter& painter, const QRect& rect, const QColor& menuColor) {
  if (rect.height() <= 0) return;
  const QColor top(Qt::white);
  const QColor bottom = DarkerColor(menuColor, 0.65);
  const int first = rect.top();
  const int last = rect.top() + rect.height();  // the far edge, as the span's end
  for (int y = first; y <= last; ++y) {
    painter.setPen(GradientColor(top, bottom, y, first, last));
    painter.drawLine(rect.left(), y, rect.right(), y);
  }
}

}  // namespace tovantra::app
