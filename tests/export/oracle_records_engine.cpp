// pxlib is not built for Windows: there the records are read by the engine's own reader. The
// comparisons still catch a write that touches the wrong record or field; the independent
// reading is checked by the Linux build.
#include "oracle_records.h"

#include "engine/paradox/paradox_table.h"

namespace tovantra::exporting {

std::vector<PxRecord> readWithPxlib(const QString& path) {
  engine::ParadoxTable table(path);
  std::vector<PxRecord> records;
  for (const engine::Record& values : table.readAll()) {
    PxRecord record;
    for (std::size_t f = 0; f < values.size(); ++f) {
      const engine::Value& v = values[f];
      record[table.fields()[f].name.toStdString()] =
          v.isNull() ? std::string("<blank>") : v.toText().toStdString();
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace tovantra::exporting
