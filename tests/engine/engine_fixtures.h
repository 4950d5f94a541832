#pragma once

#include "engine/types/field_def.h"
#include "engine/types/value.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace tovantra::engine::testing {

// Folder of the shared Paradox sample tables and their expected dumps.
QString samplesDir();
QString samplePath(const QString& relative);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& data);

// Copies the family of the sample table `relative` (e.g. "misc/testtab.DB") into `dir`; returns
// the copy's .DB path. Copies are writable even when the samples are not.
QString copySampleFamily(const QString& relative, const QString& dir);

// A level-7 table of every field type, with a one-field key "ID".
TableSchema everyTypeSchema();
// Records for everyTypeSchema(): typical, negative, blank and long-blob values.
std::vector<Record> everyTypeRecords();

FieldDef field(const char* name, FieldType type, int size);

}  // namespace tovantra::engine::testing
