// Colour routines of the tool bar's background.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace tovantra::app {

// Each channel times the factor, rounded and capped at 255; black for a negative factor.
QColor DarkerColor(const QColor& color, double factor);

// The colour at position on the way from c1 (at start) to c2 (at end); c1 before start or for an
// empty span, c2 after end.
QColor GradientColor(const QColor& c1, const QColor& c2, int position, int start, int end);

// White at the top, 65 % of the menu colour at the bottom, one line per pixel row; a rectangle
// without height paints nothing.
void PaintToolBarGradient(QPainter& painter, const QRect& rect, const QColor& menuColor);

}  // namespace tovantra::app
