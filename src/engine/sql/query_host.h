#pragma once

#include <QString>

namespace tovantra::engine {

class Dataset;
class MirrorCache;

// What a query needs of the session it runs in: folders behind database names, the files of
// tables, pending writes made visible, and the mirrors. The session implements it; queries sit
// below the session and only know this.
class QueryHost {
 public:
  // Folder that a database name stands for: an alias's path or the name itself as a folder.
  virtual QString resolveFolder(const QString& databaseName) = 0;
  // Path of the .DB file of table `name` in `folder`, found without regard to case.
  virtual QString tablePath(const QString& folder, const QString& name) = 0;
  // Writes the pending changes of open tables on the file `dbPath` so that readers see them.
  virtual void flushTable(const QString& dbPath) = 0;
  virtual void registerDataset(Dataset* dataset, const QString& folder) = 0;
  virtual void unregisterDataset(Dataset* dataset) = 0;
  virtual MirrorCache& mirrors() = 0;

 protected:
  ~QueryHost() = default;
};

}  // namespace tovantra::engine
