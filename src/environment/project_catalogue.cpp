#include "environment/project_catalogue.h"

#include "core/report_failure.h"
#include "platform/folders.h"

namespace tovantra::environment {

ProjectCatalogue::ProjectCatalogue(engine::Session& session, TQuantivRec& rec, TOpenRec& openRec,
                                   core::Reporter& reporter)
    : query_(session), rec_(rec), openRec_(openRec), reporter_(reporter) {
  query_.sql() = QStringList{kCatalogueSql};
}

void ProjectCatalogue::ClearOpenRec() {
  openRec_ = TOpenRec{};
}

void ProjectCatalogue::OpenCatalogue() {
  query_.close();
  query_.setDatabaseName(SystemFolder());
  query_.open();
}

void ProjectCatalogue::GetProjectData() {
  ClearOpenRec();
  if (!query_.active() || query_.eof()) return;
  const QString folder =
      platform::childPath(ProjectsFolderOf(rec_.DataPath), query_.asString("ShortName"));
  if (!platform::folderExists(folder)) return;
  openRec_.Found = true;
  openRec_.ProjectFolder = folder;
  openRec_.ShortName = query_.asString("ShortName");
  openRec_.LongName = query_.asString("LongName");
  openRec_.Password = query_.asString("Password");
}

bool ProjectCatalogue::locate(const QString& title) {
  OpenCatalogue();
  for (query_.first(); !query_.eof(); query_.next())
    if (query_.asString("LongName").compare(title, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void ProjectCatalogue::GetProject(const QString& title) {
  query_.close();
  query_.setDatabaseName(SystemFolder());
  try {
    if (locate(title)) {
      GetProjectData();
    } else {
      ClearOpenRec();
    }
    query_.close();
  } catch (const std::exception& error) {
    report("Error - GetProject ", title, error);
  }
}

bool ProjectCatalogue::IsProjectHere(const QString& title) {
  query_.close();
  query_.setDatabaseName(SystemFolder());
  try {
    const bool here = locate(title);
    query_.close();
    return here;
  } catch (const std::exception& error) {
    report("Error - IsProjectHere ", title, error);
    return false;
  }
}

void ProjectCatalogue::report(const QString& what, const QString& title,
                              const std::exception& error) {
  query_.close();
  const QString text =
      what + title + "\r\n" + query_.databaseName() + "\r\n" + QString::fromUtf8(error.what());
  core::ReportFailure(reporter_, text);
}

}  // namespace tovantra::environment
