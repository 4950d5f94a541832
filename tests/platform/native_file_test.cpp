/*
 * Exercises NativeFile, a file handle with positioned reads and writes, truncation, sync and
 * whole-file locks, together with the functions replaceFile, removeFile, syncFolder, fileStamp,
 * rangeLockedByAnother and errorText. Failures come back as false or as a SystemError that
 * errorText turns into a message. Each test works in its own temporary folder.
 */
#include "platform/native_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace tovantra::platform {
namespace {

class NativeFileTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  static QByteArray contentOf(const QString& file) {
    QFile f(file);
    // The marker makes a missing file distinguishable from an empty one in a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
};

TEST_F(NativeFileTest, PositionedWritesReadsAndTruncation) {
  NativeFile file;
  ASSERT_TRUE(file.open(path("a.db"), NativeFile::Mode::Create))
      << errorText(file.error()).toStdString();
  ASSERT_TRUE(file.writeAt(0, "0123456789", 10));
  ASSERT_TRUE(file.writeAt(4, "ab", 2));
  // Writing one byte at offset 12 of a 10-byte file leaves offsets 10 and 11 as a gap and gives
  // size 13.
  ASSERT_TRUE(file.writeAt(12, "z", 1));  // past the end: the gap reads as NUL bytes
  EXPECT_EQ(file.size(), 13);
  char buffer[8] = {};
  // Reading 5 bytes from offset 2 of "0123ab6789" gives "23ab6".
  EXPECT_EQ(file.readAt(2, buffer, 5), 5);
  EXPECT_EQ(QByteArray(buffer, 5), "23ab6");
  // Asked for 8 bytes at offset 11 of the 13-byte file, readAt returns the 2 that exist: the gap's
  // NUL and z.
  EXPECT_EQ(file.readAt(11, buffer, 8), 2);  // fewer at the end
  EXPECT_EQ(QByteArray(buffer, 2), QByteArray("\0z", 2));
  ASSERT_TRUE(file.truncate(3));
  ASSERT_TRUE(file.sync());
  ASSERT_TRUE(file.close());
  EXPECT_EQ(contentOf(path("a.db")), "012");
}

TEST_F(NativeFileTest, OpeningAMissingFileForUpdateFailsWithTheSystemsReason) {
  NativeFile file;
  // Update mode opens only an existing file, unlike Create.
  EXPECT_FALSE(file.open(path("missing.db"), NativeFile::Mode::Update));
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(errorText(file.error()).isEmpty());
}

TEST_F(NativeFileTest, WholeFileLocksShareOrExcludeAndEndWithTheHandle) {
  NativeFile seed;
  ASSERT_TRUE(seed.open(path("t.db"), NativeFile::Mode::Create));
  ASSERT_TRUE(seed.writeAt(0, "data", 4));
  NativeFile a, b, c;
  // Three read-only handles on one file, each able to take its own lock.
  for (NativeFile* f : {&a, &b, &c}) ASSERT_TRUE(f->open(path("t.db"), NativeFile::Mode::ReadOnly));
  EXPECT_TRUE(a.tryLockWhole(false));
  EXPECT_TRUE(b.tryLockWhole(false));
  // With two shared locks held, the exclusive lock is refused rather than waited for.
  EXPECT_FALSE(c.tryLockWhole(true));
  // The locks guard no content: another handle still reads and writes every byte.
  char byte = 0;
  EXPECT_EQ(c.readAt(0, &byte, 1), 1);
  EXPECT_TRUE(seed.writeAt(0, "D", 1));
  // Nor are they taken for the database engine's byte-range locks.
  EXPECT_FALSE(rangeLockedByAnother(path("t.db")));
  // Closing a and b releases their shared locks, which is what lets c's exclusive lock succeed.
  a.close();
  b.close();
  EXPECT_TRUE(c.tryLockWhole(true));
}

TEST_F(NativeFileTest, ReplacingAFileThatIsHeldOpenByALockHandle) {
  for (const char* name : {"t.db", "t.new"}) {
    NativeFile f;
    ASSERT_TRUE(f.open(path(name), NativeFile::Mode::Create));
    ASSERT_TRUE(f.writeAt(0, name, qint64(qstrlen(name))));
  }
  NativeFile holder;
  ASSERT_TRUE(holder.open(path("t.db"), NativeFile::Mode::ReadOnly));
  // The replacement must succeed while another handle holds the target open under a shared lock.
  ASSERT_TRUE(holder.tryLockWhole(false));
  SystemError error = 0;
  ASSERT_TRUE(replaceFile(path("t.new"), path("t.db"), error)) << errorText(error).toStdString();
  EXPECT_EQ(contentOf(path("t.db")), "t.new");
  EXPECT_FALSE(QFile::exists(path("t.new")));
}

TEST_F(NativeFileTest, RemovingAndSyncing) {
  SystemError error = 0;
  // Removing a file that does not exist counts as success.
  EXPECT_TRUE(removeFile(path("never-there"), error));
  QFile(path("x")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(removeFile(path("x"), error));
  EXPECT_FALSE(QFile::exists(path("x")));
  EXPECT_TRUE(syncFolder(dir_.path(), error)) << errorText(error).toStdString();
}

TEST_F(NativeFileTest, AStampTellsAChangedFileFromTheSameOne) {
  // A missing file's stamp has size -1.
  EXPECT_EQ(fileStamp(path("none")).size, -1);
  {
    NativeFile f;
    ASSERT_TRUE(f.open(path("s"), NativeFile::Mode::Create));
    ASSERT_TRUE(f.writeAt(0, "abc", 3));
  }
  const FileStamp first = fileStamp(path("s"));
  EXPECT_EQ(first.size, 3);
  // Two stamps of an unchanged file compare equal, while appending one byte gives a different
  // stamp.
  EXPECT_EQ(fileStamp(path("s")), first);
  {
    NativeFile f;
    ASSERT_TRUE(f.open(path("s"), NativeFile::Mode::Update));
    ASSERT_TRUE(f.writeAt(3, "d", 1));
  }
  EXPECT_NE(fileStamp(path("s")), first);
}

}  // namespace
}  // namespace tovantra::platform
