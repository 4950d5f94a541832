// Fuzz target: a table file and its blob file, read whole and dumped value by value. Any outcome
// but a clean read or an EngineError is a bug (sanitizers report crashes, leaks and UB).
//
// Input layout: u32 little-endian length of the .DB part, the .DB bytes, then the .MB bytes.
#include "engine/paradox/paradox_table.h"
#include "engine/types/engine_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {

void writeFile(const QString& path, const std::uint8_t* data, std::size_t size) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  static const QString db = QDir(dir.path()).filePath(QStringLiteral("FUZZ.DB"));
  static const QString mb = QDir(dir.path()).filePath(QStringLiteral("FUZZ.MB"));
  if (size < 4) return 0;
  std::uint32_t dbLength;
  std::memcpy(&dbLength, data, 4);
  dbLength = std::min<std::uint32_t>(dbLength, std::uint32_t(size - 4));
  writeFile(db, data + 4, dbLength);
  const std::size_t mbLength = size - 4 - dbLength;
  if (mbLength > 0) {
    writeFile(mb, data + 4 + dbLength, mbLength);
  } else {
    QFile::remove(mb);
  }
  try {
    tovantra::engine::ParadoxTable table(db);
    table.forEachRecord([&](const std::uint8_t* record) {
      for (std::size_t f = 0; f < table.fields().size(); ++f) {
        try {
          table.decodeValue(record, int(f)).toText();
        } catch (const tovantra::engine::EngineError&) {
        }
      }
      return true;
    });
  } catch (const tovantra::engine::EngineError&) {
  }
  return 0;
}
