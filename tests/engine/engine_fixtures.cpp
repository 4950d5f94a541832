#include "engine_fixtures.h"

#include "engine/paradox/table_family.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tovantra::engine::testing {

QString samplesDir() {
  return QStringLiteral(TOVANTRA_SAMPLES_DIR);
}

QString samplePath(const QString& relative) {
  return QDir(samplesDir()).filePath(relative);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(data), data.size());
}

QString copySampleFamily(const QString& relative, const QString& dir) {
  const QFileInfo source(samplePath(relative));
  for (const QString& path : familyFiles(source.absolutePath(), source.completeBaseName())) {
    const QString target = QDir(dir).filePath(QFileInfo(path).fileName());
    QFile::remove(target);
    QFile::copy(path, target);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  return QDir(dir).filePath(source.fileName());
}

FieldDef field(const char* name, FieldType type, int size) {
  return FieldDef{QString::fromLatin1(name), type, size};
}

TableSchema everyTypeSchema() {
  TableSchema s;
  s.fields = {field("ID", FieldType::Long, 4),         field("Name", FieldType::Alpha, 20),
              field("Qty", FieldType::Short, 2),       field("Price", FieldType::Money, 8),
              field("Ratio", FieldType::Number, 8),    field("Amount", FieldType::Bcd, 2),
              field("Day", FieldType::Date, 4),        field("At", FieldType::Time, 4),
              field("Stamp", FieldType::Timestamp, 8), field("Done", FieldType::Logical, 1),
              field("Counter", FieldType::AutoInc, 4), field("Raw", FieldType::Bytes, 4),
              field("Notes", FieldType::Memo, 20),     field("Picture", FieldType::Graphic, 10),
              field("Doc", FieldType::Blob, 15),       field("Fmt", FieldType::FmtMemo, 10),
              field("Obj", FieldType::Ole, 10)};
  s.keyFields = 1;
  s.level = 7;
  s.codePage = 1252;
  s.sortOrder = QStringLiteral("ascii");
  return s;
}

std::vector<Record> everyTypeRecords() {
  const QByteArray big(5000, 'x'), small(100, 'y');
  const QString longMemo =
      QStringLiteral("Line one\r\nLine two, with ümlauts and € sign. ").repeated(40);
  std::vector<Record> rows;
  rows.push_back({Value::integer(2), Value::text(QStringLiteral("Façade")), Value::integer(-7),
                  Value::number(12.5), Value::number(-0.25), Value::number(-1234.56),
                  Value::date(QDate(2024, 2, 29)), Value::time(QTime(13, 45, 7, 250)),
                  Value::timestamp(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))),
                  Value::logical(false), Value(), Value::binary(QByteArray("\x01\x02\x00\x04", 4)),
                  Value::text(longMemo), Value::binary(big), Value::binary(small),
                  Value::binary(QByteArray("rtf")), Value::binary(small)});
  rows.push_back({Value::integer(1), Value::text(QStringLiteral("Short")), Value::integer(32767),
                  Value::number(0), Value::number(1e20), Value::number(0),
                  Value::date(QDate(1, 1, 1)), Value::time(QTime(0, 0)),
                  Value::timestamp(QDateTime(QDate(2020, 2, 1), QTime(1, 0, 1))),
                  Value::logical(true), Value(), Value::binary(QByteArray("abcd")),
                  Value::text(QStringLiteral("fits")), Value(), Value(), Value(), Value()});
  Record blank(17);
  blank[0] = Value::integer(3);
  rows.push_back(blank);
  return rows;
}

}  // namespace tovantra::engine::testing
