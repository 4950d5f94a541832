// The baseline of the benchmarks that stage a project: reading every project table that the
// staging builders read once through the table store.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "engine/paradox/paradox_table.h"

namespace tovantra::bench {

// Every project table that the builders read, by their queries or directly.
inline const char* const kSourceTables[] = {
    "Project",  "Client",  "Location", "QNTV_CST", "material", "prod_cat", "prod_lib", "Uom",
    "Qntv_prd", "product", "groups",   "phase",    "revision", "qntv_opt", "symbol"};

inline double milliseconds(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// The file of table `name` in `folder`, found without regard to case; ends the benchmark when
// there is none.
inline QString tableFile(const QDir& folder, const char* name) {
  const QStringList found = folder.entryList({QString::fromLatin1(name) + ".db"}, QDir::Files);
  if (found.isEmpty()) {
    std::fprintf(stderr, "no table %s in %s\n", name, qPrintable(folder.path()));
    std::exit(1);
  }
  return folder.filePath(found.first());
}

// Reads the source tables of the project once; answers the number of records.
inline std::size_t readSourcesOnce(const QString& projectFolder) {
  std::size_t records = 0;
  for (const char* name : kSourceTables)
    records += engine::ParadoxTable(tableFile(QDir(projectFolder), name)).readAll().size();
  return records;
}

}  // namespace tovantra::bench
