#pragma once

#include "dataset.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tovantra::engine {

namespace localsql {
struct Translation;
}
class Session;

// A Local SQL query over the tables of a folder (its database name: an alias or a folder path).
// The text runs in SQLite over mirrors of the tables it names; the answer is read-only and held
// in memory, with the engine's column names, blank rules and row order.
class Query : public Dataset {
 public:
  explicit Query(Session& session);
  ~Query() override;

  void setDatabaseName(const QString& name) { databaseName_ = name; }
  const QString& databaseName() const { return databaseName_; }
  QStringList& sql() { return sql_; }
  void setSql(const QStringList& lines) { sql_ = lines; }
  // Replaces line `index` of the text (0-based); lines are added when the text is shorter.
  void setSqlLine(int index, const QString& line);

  // Named parameters (":Phs" is set as "Phs"), compared without regard to case.
  void setParam(const QString& name, const Value& value);
  void clearParams() { params_.clear(); }

  // Runs the text. Errors of translation or execution raise EngineError naming the problem.
  void open() override;
  void close() override;

 protected:
  QString displayName() const override;

 private:
  void translate(const QString& text, const QString& folder);
  bool translationStillFits(const QString& text, const QString& folder);

  Session& session_;
  QString databaseName_;
  // The last text translated, with the tables it read and how often their mirrors had been
  // filled then; reused while the text and the tables stay the same.
  QString translatedText_, translatedFolder_;
  std::vector<std::pair<QString, int>> translatedTables_;
  std::unique_ptr<localsql::Translation> translation_;
  QStringList sql_;
  QMap<QString, Value> params_;  // by lower-case name
};

}  // namespace tovantra::engine
