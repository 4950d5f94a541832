#include "core/staging_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/folders.h"
#include "support/system_skips.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

constexpr QFile::Permissions kEveryone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// A temporary folder that every user may write in is no place for one user's staging tables:
// another user's copy of the program would build and delete its tables there too.
TEST(StagingFolder, IsTheUsersOwnInASharedTemporaryFolder) {
  SKIP_ON_WINDOWS(kEachUsersOwnTemp);
  QTemporaryDir dir;
  const QString shared = dir.filePath("shared");
  const QString own = dir.filePath("own");
  ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(own));
  ASSERT_TRUE(QFile::setPermissions(shared, kEveryone));

  EXPECT_EQ(MakeStagingFolder(own, "toVANTRA"), own + "/toVANTRA");
  const QString mine = shared + "/toVANTRA-" + platform::loginName();
  ASSERT_EQ(MakeStagingFolder(shared, "toVANTRA"), mine);
  EXPECT_TRUE(QFileInfo(mine).isDir());
  EXPECT_FALSE(QFileInfo(mine).permission(QFile::ReadOther | QFile::WriteOther));
  EXPECT_EQ(MakeStagingFolder(shared, "toVANTRA"), mine);  // the next run finds it again

  // A name someone else made beforehand (here a link to a folder of theirs) is not used.
  QDir(mine).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(dir.filePath("theirs")));
  ASSERT_TRUE(QFile::link(dir.filePath("theirs"), mine));
  const QString fresh = MakeStagingFolder(shared, "toVANTRA");
  EXPECT_TRUE(fresh.startsWith(mine + "-")) << fresh.toStdString();
  EXPECT_TRUE(QFileInfo(fresh).isDir());
}

TEST(StagingFolder, FlushingDeletesOnlyTheStagingTablesFamilies) {
  QTemporaryDir dir;
  const QStringList staging = {"XLOCATION.DB", "xLocation.PX", "XQVITEMS.MB",
                               "xqvitems.X02", "XQVCOSTS.DB",  "XQVOPTIONS.DB"};
  const QStringList foreign = {"notes.txt", "XLOCATIONS.DB", "Location.DB", "report.XQVITEMS"};
  for (const QString& name : staging + foreign) testing::writeBytes(dir.filePath(name), "x");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("XLOCATION.sub")));

  EXPECT_EQ(FlushStagingFolder(dir.path()), staging.size());
  for (const QString& name : staging)
    EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
  for (const QString& name : foreign)
    EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
  EXPECT_TRUE(QFileInfo(dir.filePath("XLOCATION.sub")).isDir());
  EXPECT_EQ(FlushStagingFolder(QString()), 0);
}

}  // namespace
}  // namespace tovantra::core
