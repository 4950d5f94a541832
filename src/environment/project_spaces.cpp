#include "environment/project_spaces.h"

#include "environment/quantiv_registry.h"
#include "environment/registry_values.h"
#include "platform/folders.h"

#include <QDir>

#include <algorithm>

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
  // The registry writes Windows's separators, a folder found beside the program Qt's: the same
  // folder either way, listed once.
  const auto sameSpace = [&](const QString& item) {
    return QDir::fromNativeSeparators(item) == QDir::fromNativeSeparators(current);
  };
  const auto found = std::find_if(choice.items.crbegin(), choice.items.crend(), sameSpace);
  if (found == choice.items.crend()) {
    choice.items << current;
    choice.selected = int(choice.items.size() - 1);
  } else {
    choice.selected = int(choice.items.crend() - found - 1);
  }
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
