#include "environment/choose_user.h"

#include "core/debug_log.h"
#include "environment/user_details.h"

namespace tovantra::environment {

void ChooseUserAndProject(const QStringList& arguments, TQuantivRec& rec,
                          ProjectCatalogue& catalogue, const platform::Registry& registry,
                          engine::Session& session, core::Reporter& reporter,
                          const UserAndProjectSteps& steps) {
  catalogue.ClearOpenRec();
  if (arguments.isEmpty()) {
    QString loginName = rec.UserName;
    if (steps.Login(loginName)) rec.UserName = loginName;
  } else {
    core::WriteDebugLog("Command param 1 = " + arguments.first());
    catalogue.GetProject(arguments.first());
  }
  core::WriteDebugLog("User = " + rec.UserName);
  FillmyUser(session, rec, reporter);
  FillMRU(registry, rec);
  if (!catalogue.OpenRec().Found) steps.ShowOpenProject();
}

}  // namespace tovantra::environment
