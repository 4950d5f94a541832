#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QTest>

#include "app/txt_file_list.h"
#include "main_frm_fixture.h"

namespace tovantra::app {
namespace {

using testing::MainFrmTest;

QStringList shownNames(TxtFileList* list) {
  QStringList names;
  const QModelIndex root = list->rootIndex();
  for (int row = 0; row < list->model()->rowCount(root); ++row)
    names << list->model()->index(row, 0, root).data().toString();
  names.sort();
  return names;
}

TEST_F(MainFrmTest, TheTxtFilesTabListsTheImportFoldersTextFilesAndDeletesOnRequest) {
  const QString inbox = dir_.filePath("imports/VTInbox");
  platform::writeLines(progFile("toVANTRA.INI"), {"[VANTRA]", "Inbox=" + inbox});
  QDir().mkpath(inbox + "/sub");
  for (const char* name : {"Oak_Tower_Phase_1.txt", "b.txt", "notes.csv", "c.txt.bak"})
    platform::writeLines(inbox + "/" + name, {"PROJECT"});

  auto window = makeWindow();
  window->FormActivate();
  auto* list = part<TxtFileList>(window.get(), "Shell_ListView");
  EXPECT_EQ(list->RootFolder(), inbox);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(list).size() == 2; }));
  EXPECT_EQ(shownNames(list), QStringList({"Oak_Tower_Phase_1.txt", "b.txt"}));

  list->setCurrentIndex(list->Model()->index(inbox + "/b.txt"));
  list->OpenSelected();
  EXPECT_EQ(opened_, QStringList{inbox + "/b.txt"});

  dialogs_->yes = false;
  EXPECT_EQ(list->DeleteSelected(), 0);
  EXPECT_TRUE(QFile::exists(inbox + "/b.txt"));
  dialogs_->yes = true;
  EXPECT_EQ(list->DeleteSelected(), 1);
  EXPECT_FALSE(QFile::exists(inbox + "/b.txt"));
  EXPECT_EQ(dialogs_->questions.last(), "Delete \"b.txt\"?");

  // Renaming in place goes through the model to the file.
  const QModelIndex oak = list->Model()->index(inbox + "/Oak_Tower_Phase_1.txt");
  EXPECT_TRUE(list->Model()->setData(oak, "Oak.txt"));
  EXPECT_TRUE(QFile::exists(inbox + "/Oak.txt"));
}

}  // namespace
}  // namespace tovantra::app
