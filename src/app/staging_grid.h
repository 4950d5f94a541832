// The grids of the staged phase: a dividing line where the group column's value changes, and
// quantities shown as "#,##0.00" where asked.
#pragma once

#include <QLocale>
#include <QString>
#include <vector>

#include "components/my_sort_grid.h"

namespace tovantra::app {

struct StagingGridSetup {
  std::vector<components::GridColumn> Columns;
  QString GroupField;
  bool FormatQuantities = false;  // the "Qty" column drawn by QuantityCell
};

void SetUpStagingGrid(components::TMySortGrid& grid, engine::Dataset& dataset,
                      const StagingGridSetup& setup, const QLocale& locale);

// Draws a quantity in its cell: right-aligned 4 pixels inside the cell, or from the cell's left
// edge when the cell is too narrow for the text.
void DrawQuantityCell(QPainter& painter, const QRect& cell, const QString& text);

}  // namespace tovantra::app
