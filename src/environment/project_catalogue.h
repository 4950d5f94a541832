// The project catalogue of a project space (System/Projname): the query that lists it, the
// chosen project, and look-ups by title for the command line and the recent-projects menu.
#pragma once

#include <QString>

#include "core/reporter.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "environment/quantiv_rec.h"

namespace tovantra::environment {

// The project chosen in the catalogue; Found only when its folder exists.
struct TOpenRec {
  bool Found = false;
  QString ProjectFolder;
  QString ShortName;
  QString LongName;
  QString Password;
};

inline constexpr const char* kCatalogueSql =
    "Select * from Projname where not(Projname.reservedlibrary =1)";

class ProjectCatalogue {
 public:
  ProjectCatalogue(engine::Session& session, TQuantivRec& rec, TOpenRec& openRec,
                   core::Reporter& reporter);

  engine::Query& query() { return query_; }
  TOpenRec& OpenRec() { return openRec_; }
  QString SystemFolder() const { return SystemFolderOf(rec_.DataPath); }

  void ClearOpenRec();
  // Closes the query and opens it again on the catalogue of DataPath; engine errors pass on.
  void OpenCatalogue();
  // The result from the query's current row (cleared when its folder is missing).
  void GetProjectData();
  // Selects the project titled `title` (whole title, case ignored) without showing anything.
  void GetProject(const QString& title);
  bool IsProjectHere(const QString& title);

 private:
  // Opens the catalogue and moves to the row titled `title`; false when there is none.
  bool locate(const QString& title);
  void report(const QString& what, const QString& title, const std::exception& error);

  engine::Query query_;
  TQuantivRec& rec_;
  TOpenRec& openRec_;
  core::Reporter& reporter_;
};

}  // namespace tovantra::environment
