// The five staging queries of an export run. Their texts are fixed; the labour and material
// summaries get one WHERE line per use, which selects the scope of the records they give.
#pragma once

#include <QString>
#include <QStringList>

namespace tovantra::exporting {

QStringList LocationsSql();      // parameter Phs
QStringList ProdItemsSql();      // parameters Phs and Loc
QStringList ProdOptionsSql();    // parameter LineId
QStringList PhaseLaborSql();     // line kLaborWhereLine is replaced per use
QStringList PhaseMaterialSql();  // line kMaterialWhereLine is replaced per use

inline constexpr int kLaborWhereLine = 3;
inline constexpr int kMaterialWhereLine = 4;

// WHERE lines of the summaries: the whole phase, one location of it, one item line.
QString PhaseWhere(const char* grpType, qint32 linkPhs);
QString LocationWhere(const char* grpType, qint32 linkPhs, qint32 linkLoc);
QString ItemWhere(const char* grpType, qint32 lineId);

inline constexpr const char* kLabor = "L";
inline constexpr const char* kMaterial = "C";

}  // namespace tovantra::exporting
