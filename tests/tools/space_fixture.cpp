/*
 * Writes the small sample space with seed 1 into a temporary folder the first time it is asked
 * for, and reuses it for every later test in the process. The project and System paths are built
 * from that folder. readTable loads a table's schema and all of its rows in one pass.
 * TableData::at looks up a field by name.
 */
#include "space_fixture.h"

#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_family.h"
#include "sample_space.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace tovantra::samplespace::testing {

const QString& smallSpace() {
  // A function-local static keeps the temporary folder alive until the program exits.
  static const std::unique_ptr<QTemporaryDir> dir = [] {
    auto d = std::make_unique<QTemporaryDir>();
    writeSampleSpace(d->filePath(QStringLiteral("space")), SpaceOptions{SpaceSize::Small, 1});
    return d;
  }();
  static const QString path = dir->filePath(QStringLiteral("space"));
  return path;
}

QString projectFolder(const QString& shortName) {
  return QDir(smallSpace()).filePath(QStringLiteral("Projects/") + shortName);
}

QString systemFolder() {
  return QDir(smallSpace()).filePath(QStringLiteral("System"));
}

const engine::Value& TableData::at(std::size_t row, const char* name) const {
  const int i = schema.fieldIndex(QString::fromLatin1(name));
  // GoogleTest reports an exception thrown from a test body as a failure of that test.
  if (i < 0) throw std::logic_error(std::string("no field ") + name);
  return rows.at(row)[std::size_t(i)];
}

TableData readTable(const QString& folder, const QString& name) {
  engine::ParadoxTable table(engine::resolveTablePath(folder, name));
  return {table.schema(), table.readAll()};
}

}  // namespace tovantra::samplespace::testing
