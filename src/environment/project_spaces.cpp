#include "environment/project_spaces.h"

#include "environment/quantiv_registry.h"
#include "environment/registry_values.h"
#include "platform/folders.h"

namespace tovantra::environment {

namespace {

QStringList storedSpaces(const platform::Registry& registry, const QString& userName) {
  QStringList paths;
  platform::RegAccessor accessor(registry);
  accessor.setRootKey(platform::TRegRoots::LOCAL_MACHINE);
  const QString key = "Software\\Corvane Software Corp.\\Quantiv\\2.0\\users\\" + userName;
  if (!accessor.openKey(key + "\\MRUList", false)) return paths;
  for (int n = 1; n <= 4; ++n) {
    const QString path = ReadStringOr(accessor, QString("PATH%1").arg(n));
    if (!path.isEmpty()) paths << registry.drives().toLocal(path);
  }
  return paths;
}

}  // namespace

ProjectSpaceChoice ProjectSpaces(const platform::Registry& registry, const TQuantivRec& rec) {
  QString current = rec.DataPath;
  if (current.endsWith(':')) current += '\\';
  ProjectSpaceChoice choice;
  choice.items = storedSpaces(registry, rec.UserName);
  if (!choice.items.contains(current)) choice.items << current;
  choice.selected = choice.items.lastIndexOf(current);
  return choice;
}

QString SpaceCandidate(const QString& text) {
  QString candidate = text;
  if (candidate.endsWith('\\') || (candidate.endsWith('/') && candidate.size() > 1))
    candidate.chop(1);
  return candidate;
}

bool IsProjectSpace(const QString& folder) {
  return platform::folderExists(SystemFolderOf(folder)) &&
         platform::folderExists(ProjectsFolderOf(folder));
}

}  // namespace tovantra::environment
