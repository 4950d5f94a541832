// Damaged files raise errors that name the file and the fault; never a crash or a hang.
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/types/engine_error.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

// Reads every record and value; returns the error message, or "" when the table read cleanly.
std::string readFully(const QString& db) {
  try {
    ParadoxTable t(db);
    t.readAll();
    return {};
  } catch (const EngineError& e) {
    return e.message().toStdString();
  }
}

// Opens the table as a session does, which also reads its index definitions; returns the error
// message, or "" when it opened.
std::string openWithIndexes(const QString& db) {
  try {
    Session session;
    Table t(session);
    t.setDatabaseName(QFileInfo(db).absolutePath());
    t.setTableName(QFileInfo(db).fileName());
    t.open();
    return {};
  } catch (const EngineError& e) {
    return e.message().toStdString();
  }
}

void patch(QByteArray& bytes, qsizetype at, std::initializer_list<int> values) {
  for (int v : values) bytes[at++] = char(v);
}

class CorruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TableSchema s;
    s.fields = {field("ID", FieldType::Long, 4), field("Name", FieldType::Alpha, 100),
                field("Notes", FieldType::Memo, 11)};
    std::vector<Record> rows;
    for (int i = 0; i < 100; ++i)
      rows.push_back(
          {Value::integer(i), Value::text(QStringLiteral("row %1").arg(i)),
           Value::text(QStringLiteral("note %1 ").arg(i).repeated(i % 3 == 0 ? 40 : 1))});
    db_ = QDir(dir_.path()).filePath(QStringLiteral("DAMAGED.DB"));
    writeTable(db_, s, rows);
    good_ = readBytes(db_);
  }
  QTemporaryDir dir_;
  QString db_;
  QByteArray good_;
};

}  // namespace

TEST_F(CorruptTest, EachFaultIsNamed) {
  struct Case {
    const char* fault;
    std::function<void(QByteArray&)> damage;
    const char* expectedText;
  };
  const int headerSize = 0x800, blockSize = 2048;
  const Case cases[] = {
      {"truncated header", [](QByteArray& b) { b.truncate(0x40); }, "too short"},
      {"not a table", [](QByteArray& b) { b = QByteArray("ID;Name\n1;one\n").repeated(200); },
       "DAMAGED.DB"},
      {"record count", [](QByteArray& b) { patch(b, 0x06, {101}); }, "counts 101 records"},
      {"chain loop",
       [&](QByteArray& b) {
         patch(b, headerSize + blockSize, {2, 0});
       },
       "loops"},
      {"next block past the end",
       [&](QByteArray& b) {
         patch(b, headerSize, {0x40, 0});
       },
       "past the end"},
      {"records past the block",
       [&](QByteArray& b) {
         patch(b, headerSize + 4, {0xF0, 0x7F});
       },
       "claims"},
      {"unknown field type", [](QByteArray& b) { patch(b, 0x78, {0x33}); }, "unknown field type"},
      {"fixed-size field of another size", [](QByteArray& b) { patch(b, 0x79, {15}); },
       "field 1 (Long) has size 15"},
      {"record size",
       [](QByteArray& b) {
         patch(b, 0x00, {0x10, 0});
       },
       "record size"},
      {"header size",
       [](QByteArray& b) {
         patch(b, 0x02, {0xFF, 0xFF});
       },
       "header size"},
      {"block size code", [](QByteArray& b) { patch(b, 0x05, {0}); }, "block size"},
      {"truncated blocks", [&](QByteArray& b) { b.truncate(headerSize + blockSize + 100); },
       "past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    QByteArray bytes = good_;
    c.damage(bytes);
    writeBytes(db_, bytes);
    const std::string message = readFully(db_);
    EXPECT_NE(message.find("DAMAGED.DB"), std::string::npos) << message;
    EXPECT_NE(message.find(c.expectedText), std::string::npos) << message;
  }
}

TEST_F(CorruptTest, BlobFaultsNameTheBlobFile) {
  const QString mb = QDir(dir_.path()).filePath(QStringLiteral("DAMAGED.MB"));
  const QByteArray blobs = readBytes(mb);
  // Record 0 has a memo longer than its leader; point it past the blob file.
  QByteArray bytes = good_;
  const qsizetype descriptor = 0x800 + 6 + 4 + 100 + 1;
  patch(bytes, descriptor, {0x00, 0x00, 0x00, 0x7F});
  writeBytes(db_, bytes);
  std::string message = readFully(db_);
  EXPECT_NE(message.find("DAMAGED.MB"), std::string::npos) << message;
  EXPECT_NE(message.find("outside"), std::string::npos) << message;

  writeBytes(db_, good_);
  QFile::remove(mb);
  message = readFully(db_);
  EXPECT_NE(message.find("blob file"), std::string::npos) << message;

  writeBytes(mb, blobs.left(1000));
  message = readFully(db_);
  EXPECT_NE(message.find("DAMAGED.MB"), std::string::npos) << message;
}

// A cheap deterministic sweep over real files: every truncation and many single-byte changes
// either read or fail with an engine error. The fuzz target explores much further.
TEST(CorruptSweep, DamagedSamplesNeverCrash) {
  QTemporaryDir dir;
  for (const char* sample : {"misc/testtab.DB", "encrypt/encryptedmemo.db", "fields/bcd.db",
                             "db/CUSTOMER.DB", "areas/STATES.DB"}) {
    SCOPED_TRACE(sample);
    const QString db = copySampleFamily(QString::fromLatin1(sample), dir.path());
    const QByteArray original = readBytes(db);
    for (qsizetype cut = 0; cut < original.size(); cut += 97) {
      writeBytes(db, original.left(cut));
      readFully(db);
    }
    std::uint32_t seed = 12345;
    for (int i = 0; i < 250; ++i) {
      seed = seed * 1103515245u + 12345u;
      QByteArray bytes = original;
      const qsizetype at = qsizetype(seed >> 8) % std::min<qsizetype>(bytes.size(), 0x1000);
      bytes[at] = char(seed >> 24);
      writeBytes(db, bytes);
      readFully(db);
    }
    writeBytes(db, original);
    EXPECT_EQ(readFully(db), "");
  }
}

// The engine's own index definitions: a damaged line stops the table with the file and line
// named, rather than losing an index or ordering by a field the table lacks.
TEST_F(CorruptTest, DamagedOwnIndexFileIsNamed) {
  const QString idx = QDir(dir_.path()).filePath(QStringLiteral("DAMAGED.IDX"));
  writeBytes(idx, "ByName\tName\tC\nById\tID\tUD\n");
  ASSERT_EQ(openWithIndexes(db_), "");
  writeBytes(idx, "");
  EXPECT_EQ(openWithIndexes(db_), "");

  struct Case {
    const char* fault;
    QByteArray content;
    const char* expectedText;
  };
  const Case cases[] = {
      {"cut inside a field name", "ByName\tName\tC\nById\tI", "line 2"},
      {"cut after the name", "ByName", "line 1"},
      {"no fields", "ByName\t\tC\n", "names no field"},
      {"a field the table lacks", "ByCity\tCity\t\n", "City"},
      {"unknown flags", "ByName\tName\tCX\n", "flags"},
      {"defined twice", "ByName\tName\nbyname\tID\n", "twice"},
      {"not text", QByteArray("By\x01\xff\xfe\tName\n", 12), "not text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    writeBytes(idx, c.content);
    const std::string message = openWithIndexes(db_);
    EXPECT_NE(message.find("DAMAGED.IDX"), std::string::npos) << message;
    EXPECT_NE(message.find(c.expectedText), std::string::npos) << message;
  }
}

// Secondary index files of other programs: cut short or with header bytes changed, the table
// either opens or fails with an error naming the index file.
TEST(CorruptSweep, DamagedIndexFilesAreNamed) {
  QTemporaryDir dir;
  int indexFiles = 0;
  for (const char* sample :
       {"joins/C.DB", "db/AREACODES.DB", "misc/testtab.DB", "joins/fk4.db", "joins/indexed.db"}) {
    const QString db = copySampleFamily(QString::fromLatin1(sample), dir.path());
    ASSERT_EQ(openWithIndexes(db), "") << sample;
    const QString base = QFileInfo(db).completeBaseName();
    // Opening reads the definitions in the .X?? headers; the index data (.Y??) is not read.
    for (const QString& name :
         QDir(dir.path()).entryList({base + QStringLiteral(".X*")}, QDir::Files)) {
      SCOPED_TRACE(name.toStdString());
      ++indexFiles;
      const QString path = QDir(dir.path()).filePath(name);
      const QByteArray original = readBytes(path);
      std::vector<QByteArray> damaged;
      for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(0x20), qsizetype(0x57),
                            qsizetype(0x58), qsizetype(0x100), original.size() / 2})
        damaged.push_back(original.left(cut));
      for (qsizetype at = 0; at < std::min<qsizetype>(original.size(), 0x180); ++at) {
        QByteArray bytes = original;
        bytes[at] = char(bytes[at] ^ 0xFF);
        damaged.push_back(bytes);
      }
      for (const QByteArray& bytes : damaged) {
        writeBytes(path, bytes);
        const std::string message = openWithIndexes(db);
        if (!message.empty())
          EXPECT_NE(message.find(name.toStdString()), std::string::npos) << message;
      }
      writeBytes(path, original);
    }
    EXPECT_EQ(openWithIndexes(db), "") << sample;
  }
  EXPECT_GE(indexFiles, 6);
}
