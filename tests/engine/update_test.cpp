// In-place updates change exactly the bytes of the fields written, in plain and protected tables.
#include "engine/paradox/paradox_table.h"
#include "engine/types/engine_error.h"
#include "engine_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

struct Span {
  qint64 begin, end;
};

// Byte ranges at which `fields` of record `index` sit in the (plain) file.
std::vector<Span> fieldSpans(ParadoxTable& t, std::uint32_t index, const std::vector<int>& fields) {
  const PxHeader& h = t.header();
  qint64 recordStart = -1;
  std::uint32_t seen = 0;
  int block = h.firstBlock, slot = 0;
  // Record positions follow the chain; the samples keep it in physical order within one block.
  t.forEachRecord([&](const std::uint8_t*) {
    if (seen++ == index)
      recordStart =
          h.headerSize + qint64(block - 1) * h.blockSize + 6 + qint64(slot) * h.recordSize;
    ++slot;
    return true;
  });
  std::vector<Span> spans;
  for (int f : fields) {
    int offset = 0;
    for (int i = 0; i < f; ++i) offset += h.fields[std::size_t(i)].recordBytes();
    spans.push_back(
        {recordStart + offset, recordStart + offset + h.fields[std::size_t(f)].recordBytes()});
  }
  return spans;
}

std::vector<qint64> differingOffsets(const QByteArray& a, const QByteArray& b) {
  std::vector<qint64> out;
  for (qint64 i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
  return out;
}

}  // namespace

TEST(InPlaceUpdate, OnlyTheWrittenFieldsChange) {
  QTemporaryDir dir;
  const QString db = copySampleFamily(QStringLiteral("misc/testtab.DB"), dir.path());
  const QByteArray before = readBytes(db);
  std::vector<Record> rowsBefore;
  std::vector<Span> spans;
  {
    ParadoxTable t(db);
    rowsBefore = t.readAll();
    spans = fieldSpans(t, 1, {1, 5});
    t.updateRecord(1, {{1, Value::text(QStringLiteral("ZZ"))}, {5, Value::integer(42)}});
  }
  const QByteArray after = readBytes(db);
  const std::vector<qint64> diff = differingOffsets(before, after);
  ASSERT_FALSE(diff.empty());
  for (qint64 off : diff)
    EXPECT_TRUE((off >= spans[0].begin && off < spans[0].end) ||
                (off >= spans[1].begin && off < spans[1].end))
        << off;

  ParadoxTable reread(db);
  std::vector<Record> rows = reread.readAll();
  rowsBefore[1][1] = Value::text(QStringLiteral("ZZ"));
  rowsBefore[1][5] = Value::integer(42);
  ASSERT_EQ(rows.size(), rowsBefore.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < rows[r].size(); ++f)
      EXPECT_TRUE(rows[r][f] == rowsBefore[r][f]) << r << "/" << f;
}

TEST(InPlaceUpdate, ProtectedTablesNeedNoPassword) {
  QTemporaryDir dir;
  const QString db = copySampleFamily(QStringLiteral("encrypt/encrypted.db"), dir.path());
  const QByteArray before = readBytes(db);
  ParadoxTable(db).updateRecord(2, {{1, Value::text(QStringLiteral("Changed"))}});
  const QByteArray after = readBytes(db);
  EXPECT_LE(differingOffsets(before, after).size(), 30u);  // the scramble maps byte to byte

  ParadoxTable reread(db);
  const std::vector<Record> rows = reread.readAll();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][1].toText(), QStringLiteral("Value 1"));
  EXPECT_EQ(rows[2][1].toText(), QStringLiteral("Changed"));
  EXPECT_EQ(rows[3][1].toText(), QStringLiteral("Last one"));
}

TEST(InPlaceUpdate, MemoLongerThanItsLeaderGoesToTheBlobFile) {
  QTemporaryDir dir;
  for (const char* sample : {"misc/testtab.DB", "encrypt/encryptedmemo.db"}) {
    SCOPED_TRACE(sample);
    const QString db = copySampleFamily(QString::fromLatin1(sample), dir.path());
    int memo = -1;
    std::vector<Record> rowsBefore;
    {
      ParadoxTable t(db);
      for (std::size_t i = 0; i < t.fields().size(); ++i)
        if (t.fields()[i].type == FieldType::Memo) memo = int(i);
      ASSERT_GE(memo, 0);
      rowsBefore = t.readAll();
    }
    const QString text = QStringLiteral("A memo of many lines\r\n").repeated(300);
    ParadoxTable(db).updateRecord(0, {{memo, Value::text(text)}});
    ParadoxTable reread(db);
    const std::vector<Record> rows = reread.readAll();
    EXPECT_EQ(rows[0][std::size_t(memo)].toText(), text);
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_TRUE(rows[r] == rowsBefore[r]) << r;
  }
}

TEST(InPlaceUpdate, RefusalsLeaveTheFileUntouched) {
  QTemporaryDir dir;
  const QString db = copySampleFamily(QStringLiteral("misc/testtab.DB"), dir.path());
  const QByteArray before = readBytes(db);
  struct Case {
    const char* why;
    std::vector<std::pair<int, Value>> changes;
    int code;
  };
  const Case cases[] = {
      {"key field", {{0, Value::integer(9)}}, ErrorCode::kUnsupported},
      {"field under a secondary index", {{8, Value::time(QTime(1, 2))}}, ErrorCode::kUnsupported},
      {"text too long",
       {{5, Value::integer(1)}, {1, Value::text(QStringLiteral("toolong"))}},
       ErrorCode::kValueDoesNotFit},
      {"no such field", {{99, Value::integer(1)}}, ErrorCode::kFieldNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      ParadoxTable(db).updateRecord(0, c.changes);
      ADD_FAILURE() << "accepted";
    } catch (const EngineError& e) {
      EXPECT_TRUE(e.hasCode(c.code)) << e.what();
    }
    EXPECT_EQ(readBytes(db), before);
  }
}
