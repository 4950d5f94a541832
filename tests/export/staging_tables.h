// Staging tables written with the engine, shaped as the staging build makes them, in a folder
// of the test's own: the export reads nothing else.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "engine/session.h"

namespace tovantra::exporting::testing {

struct LocationRow {
  qint32 Parent, LinkLoc, Level;
  QString Location, Drawing, Section, WidePath;
};

struct ItemRow {
  qint32 LineId, LinkLoc, LinkPhs, LinkProd;
  QString Item, Export, Library, Category, G1, G2, G3, Comments, Reference;
  double Qty, Width, Height, Depth, Weight;
};

struct CostRow {
  qint32 LineId;
  QString GrpType;   // "C" material, "L" labour
  QString GrpType2;  // the cost code
  qint32 LinkCost;
  double Qty, Cost, Qty2, Cost2, UnitCost, Weight;
  QString Library, Category, LibExport, CatExport, Desct, Export, Uom;
  std::optional<qint32> Waste;
  std::optional<QDate> MatDate;
  std::optional<QTime> MatTime;
  QString MatImage1, MatImage2, Supplier, Phone, Web, Coc;
};

struct OptionRow {
  qint32 LineId, OptId;
  QString Name;
  double OptValue;
  QString OptStrValue, Export;
};

struct StagingData {
  std::vector<LocationRow> locations;
  std::vector<ItemRow> items;
  std::vector<CostRow> costs;
  std::vector<OptionRow> options;
};

// Writes XLOCATION, XQVITEMS, XQVCOSTS and XQVOPTIONS into `folder`.
void WriteStagingTables(engine::Session& session, const QString& folder, const StagingData& data);

// A small phase with every kind of record: two locations of phase 10 (one with a labour-less
// item), a line whose location is not staged, a second phase with one item, options, material
// rows with waste 20, 0, 100 and 150, a labour line of level 1, texts with a tab and a line
// break, and numbers that need the scientific form.
StagingData SmallProject();

}  // namespace tovantra::exporting::testing
