#include "environment/user_details.h"

#include "core/debug_log.h"
#include "core/report_failure.h"
#include "engine/table.h"
#include "engine/types/engine_error.h"
#include "environment/quantiv_registry.h"
#include "environment/registry_values.h"

namespace tovantra::environment {

namespace {

void readUserRow(engine::Table& users, TQuantivRec& rec) {
  users.first();
  if (users.fields().size() < 2) {
    rec.FullName = rec.UserName;
    rec.Title.clear();
    rec.Mobile.clear();
    rec.Email.clear();
    return;
  }
  users.setIndexName(QString());
  if (!users.findKey({engine::Value::text(rec.UserName)})) return;
  rec.FullName = users.asString("Fullname");
  rec.Title = users.asString("Title");
  rec.Mobile = users.asString("Mobile");
  rec.Email = users.asString("Email");
  if (rec.FullName.isEmpty()) rec.FullName = rec.UserName;
}

}  // namespace

void FillmyUser(engine::Session& session, TQuantivRec& rec, core::Reporter& reporter) {
  engine::Table users(session);
  const QString folder = SystemFolderOf(rec.DataPath);
  users.setDatabaseName(folder);
  core::WriteDebugLog("FillmyUser DataBaseName = " + folder);
  try {
    users.setTableName("Users.db");
    users.open();
    readUserRow(users, rec);
    users.close();
  } catch (const std::exception& error) {
    users.close();
    const QString message = QString::fromUtf8(error.what());
    core::ReportFailure(reporter, message, "FillmyUser " + message);
  }
}

void FillMRU(const platform::Registry& registry, TQuantivRec& rec) {
  core::WriteDebugLog("FillMRU");
  for (int n = 1; n <= 5; ++n) rec.MRU[n].clear();
  platform::RegAccessor accessor(registry);
  accessor.setRootKey(platform::TRegRoots::LOCAL_MACHINE);
  if (!accessor.openKey(QString(kQuantivKey) + "USERS\\" + rec.UserName + "\\MRULIST", false))
    return;
  for (int n = 1; n <= 5; ++n) rec.MRU[n] = ReadStringOr(accessor, QString("MRU%1").arg(n));
  accessor.closeKey();
}

}  // namespace tovantra::environment
