// The staging database: the two connections, the shared components and the builders that copy
// the opened project into the staging tables xLocation, xQvCosts, xQvItems and xQvOptions.
#pragma once

#include <QString>
#include <QStringList>

#include "core/app_rec.h"
#include "engine/batch_move.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "engine/table.h"
#include "environment/quantiv_rec.h"
#include "staging/proj_rec.h"
#include "staging/restructure.h"
#include "staging/staging_ui.h"

namespace tovantra::staging {

inline const QString kProjectAlias = QStringLiteral("ProjectAlias");
inline const QString kTempAlias = QStringLiteral("TempAlias");

// What the build reads and writes outside the data module; all of it outlives the module.
struct StagingRecords {
  const core::TAppRec& AppRec;                 // myTemp, IncLaborL1
  const environment::TQuantivRec& QuantivRec;  // ProjectFolder, UserName
  TProjRec& ProjRec;                           // filled by the first builder
  bool& StagingAborted;                        // set by any failing builder
};

class TDataModule1 {
 public:
  TDataModule1(engine::Session& session, StagingRecords records, StagingUi ui);

  // Binds both connections and runs the five builders in their fixed order. Errors that a
  // builder does not catch itself end the build and reach the caller.
  void BuildStaging();
  // Closes both connections and deletes the files of the four staging tables.
  void ClearStaging();
  // Deletes the files of the staging folder named baseName + "." + any extension.
  void DeleteStagingFiles(const QString& baseName);

  void LoadProjectHeader();
  void LoadClientContacts();
  void BuildLocations();
  void BuildCosts();
  void BuildItems();
  void BuildOptions();

  engine::Database& ProjectDatabase;
  engine::Database& TempDatabase;
  engine::BatchMove BatchMove;
  TRestructure Restruct;
  engine::Query qryQntvPrd;
  engine::Query qryItemOptions;
  engine::Query qryClient;
  engine::Table tblProject;
  engine::Query qryQuantiv;
  engine::Query qryMaterials;
  engine::Query qryLabor;

 private:
  void Bind(engine::Database& database, const QString& folder);
  void Unbind(engine::Database& database);
  void ShowStatus(const QString& text) { ui_.ShowStatus(0, text); }
  void ProgressRange(int maximum);
  // Steps shared by the builders that copy rows one by one (staging_steps.cpp).
  void CreateStagingTable(engine::Table& staged, const QString& name,
                          std::vector<engine::FieldDef> fields, int keyFields);
  int OpenSource(engine::Query& query);
  void DropIfAborted(engine::Table& staged);
  // Steps of the cost builder (costs.cpp).
  void WidenCostTable(const engine::Table& staged);
  bool MoveCostLines(const char* kind);
  void DeriveMaterialCodes(engine::Table& staged);
  void SplitLevels(engine::Table& staged);

  engine::Session& session_;
  StagingRecords rec_;
  StagingUi ui_;
};

}  // namespace tovantra::staging
