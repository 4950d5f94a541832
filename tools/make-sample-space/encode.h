#pragma once

// Turning a project's content into the records of its tables.
#include "catalogue.h"
#include "content.h"
#include "engine/types/value.h"
#include "space_plan.h"

#include <optional>
#include <vector>

namespace tovantra::samplespace {

using Records = std::vector<engine::Record>;

struct TableContent {
  TableDef def;
  Records records;
};

// Every table of a project folder with its records, in the order of projectTables().
std::vector<TableContent> projectTableContents(const ProjectContent& c, CostTypeField costType);

// The two system tables of the space.
std::vector<TableContent> systemTableContents(const SpacePlan& plan);

namespace encode {

// Places values into a record by field name, so that the content does not depend on where a
// table keeps a field.
class RowBuilder {
 public:
  explicit RowBuilder(const engine::TableSchema& schema) : schema_(schema) {}
  // Position of `name` (without regard to case); throws std::logic_error when the table lacks it.
  int at(const char* name) const;
  bool has(const char* name) const { return schema_.fieldIndex(QString::fromLatin1(name)) >= 0; }
  engine::Record blank() const { return engine::Record(schema_.fields.size()); }

 private:
  const engine::TableSchema& schema_;
};

inline engine::Value text(const QString& s) {
  return s.isEmpty() ? engine::Value() : engine::Value::text(s);
}
inline engine::Value integer(qint64 v) {
  return engine::Value::integer(v);
}
inline engine::Value number(double v) {
  return engine::Value::number(v);
}
inline engine::Value link(const std::optional<int>& v) {
  return v ? engine::Value::integer(*v) : engine::Value();
}
inline engine::Value date(const QDate& d) {
  return engine::Value::date(d);
}  // blank when invalid

// One record per item, filled by `fill(record, item)`.
template <typename T, typename Fill>
Records rows(const RowBuilder& b, const std::vector<T>& items, Fill fill) {
  Records out;
  out.reserve(items.size());
  for (const T& item : items) {
    engine::Record r = b.blank();
    fill(r, item);
    out.push_back(std::move(r));
  }
  return out;
}

Records libraryRecords(const engine::TableSchema& s, const ProjectContent& c);
Records categoryRecords(const engine::TableSchema& s, const ProjectContent& c);
Records unitRecords(const engine::TableSchema& s, const ProjectContent& c);
Records clientRecords(const engine::TableSchema& s, const ProjectContent& c);
Records productRecords(const engine::TableSchema& s, const ProjectContent& c);
Records materialRecords(const engine::TableSchema& s, const ProjectContent& c);
Records symbolRecords(const engine::TableSchema& s, const ProjectContent& c);
Records groupRecords(const engine::TableSchema& s, const ProjectContent& c);
Records phaseRecords(const engine::TableSchema& s, const ProjectContent& c);
Records revisionRecords(const engine::TableSchema& s, const ProjectContent& c);
Records locationRecords(const engine::TableSchema& s, const ProjectContent& c);
Records itemLineRecords(const engine::TableSchema& s, const ProjectContent& c);
Records costLineRecords(const engine::TableSchema& s, const ProjectContent& c);
Records optionRecords(const engine::TableSchema& s, const ProjectContent& c);
Records headerRecords(const engine::TableSchema& s, const ProjectContent& c);

}  // namespace encode

}  // namespace tovantra::samplespace
