#include "engine/sql/join_executor.h"

#include "engine/sql/localsql/collations.h"
#include "engine/sql/sqlite_bind.h"
#include "engine/sql/stored_table.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace tovantra::engine {

namespace {

using localsql::FilterOp;
using localsql::JoinPlan;
using localsql::PlanCollation;
using localsql::PlanColumn;
using localsql::PlanConstant;
using localsql::PlanFilter;
using localsql::PlanStep;

bool isNumber(SqlCell::Type t) {
  return t == SqlCell::Type::Integer || t == SqlCell::Type::Real;
}

double numberOf(const SqlCell& c) {
  return c.type == SqlCell::Type::Integer ? double(c.integer) : c.real;
}

int compareTexts(const char* a, int na, const char* b, int nb, PlanCollation collation) {
  const QByteArrayView x(a, na), y(b, nb);
  switch (collation) {
    case PlanCollation::Ascii:
      return localsql::compareAscii(x, y);
    case PlanCollation::Intl:
      return localsql::compareIntl(x, y);
    case PlanCollation::Binary:
      break;
  }
  const int n = std::memcmp(a, b, std::size_t(std::min(na, nb)));
  if (n != 0) return n < 0 ? -1 : 1;
  return na < nb ? -1 : na > nb ? 1 : 0;
}

// SQLite's order of two values of one class (numbers with numbers, texts with texts).
int compareSameClass(const SqlCell& a, const SqlCell& b, PlanCollation collation) {
  if (isNumber(a.type)) {
    if (a.type == SqlCell::Type::Integer && b.type == SqlCell::Type::Integer)
      return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    const double x = numberOf(a), y = numberOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return compareTexts(a.data, a.size, b.data, b.size, collation);
}

bool holds(FilterOp op, int order) {
  switch (op) {
    case FilterOp::Equal:
      return order == 0;
    case FilterOp::NotEqual:
      return order != 0;
    case FilterOp::Less:
      return order < 0;
    case FilterOp::LessEqual:
      return order <= 0;
    case FilterOp::Greater:
      return order > 0;
    case FilterOp::GreaterEqual:
      return order >= 0;
    case FilterOp::IsNull:
    case FilterOp::IsNotNull:
      break;  // tested before any comparison
  }
  return false;
}

SqlCell constantCell(const PlanConstant& c) {
  SqlCell cell;
  switch (c.type) {
    case PlanConstant::Type::Integer:
      cell.type = SqlCell::Type::Integer;
      cell.integer = c.integer;
      break;
    case PlanConstant::Type::Real:
      cell.type = SqlCell::Type::Real;
      cell.real = c.real;
      break;
    case PlanConstant::Type::Text:
      cell.type = SqlCell::Type::Text;
      cell.data = c.text.constData();
      cell.size = int(c.text.size());
      break;
  }
  return cell;
}

// A sort key of one answer row and one ORDER BY term, kept apart from the stored records so that
// sorting decodes each field once.
struct SortValue {
  SqlCell::Type type = SqlCell::Type::Null;
  double number = 0;
  qint64 integer = 0;
  std::string bytes;
};

int typeRank(SqlCell::Type t) {
  switch (t) {
    case SqlCell::Type::Null:
      return 0;
    case SqlCell::Type::Integer:
    case SqlCell::Type::Real:
      return 1;
    case SqlCell::Type::Text:
      return 2;
    case SqlCell::Type::Blob:
      return 3;
  }
  return 0;
}

int compareSortValues(const SortValue& a, const SortValue& b, PlanCollation collation) {
  const int ra = typeRank(a.type), rb = typeRank(b.type);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 1) {
    if (a.type == SqlCell::Type::Integer && b.type == SqlCell::Type::Integer)
      return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  }
  return compareTexts(a.bytes.data(), int(a.bytes.size()), b.bytes.data(), int(b.bytes.size()),
                      ra == 2 ? collation : PlanCollation::Binary);
}

class JoinRun {
 public:
  JoinRun(const JoinPlan& plan, std::vector<std::shared_ptr<StoredTable>> tables,
          const QMap<QString, Value>& parameters, const std::function<void()>& busy)
      : plan_(plan), busy_(busy), current_(tables.size(), JoinAnswer::kNoRecord) {
    answer_.tables = std::move(tables);
    bindParameters(parameters);
  }

  JoinAnswer run() {
    drive();
    order();
    return std::move(answer_);
  }

 private:
  // Parameter cells as SQLite would hold them bound without a column (see bindSqliteValue).
  void bindParameters(const QMap<QString, Value>& parameters) {
    const auto bind = [&](const PlanFilter& f) {
      if (!f.isParameter || parameterCells_.contains(f.parameter)) return;
      const auto it = parameters.constFind(f.parameter);
      if (it == parameters.constEnd()) throw JoinNotRun{};
      QByteArray& scratch = parameterBytes_[f.parameter];
      const SqlCell cell = sqlCellOf(*it, std::nullopt, scratch);
      if (cell.type != SqlCell::Type::Null && isNumber(cell.type) != f.column.numeric)
        throw JoinNotRun{};
      if (cell.type == SqlCell::Type::Blob) throw JoinNotRun{};
      parameterCells_.insert(f.parameter, cell);
    };
    for (const PlanStep& step : plan_.steps)
      for (const PlanFilter& f : step.filters) bind(f);
    for (const PlanFilter& f : plan_.postFilters) bind(f);
  }

  SqlCell cellOf(const PlanColumn& column, QByteArray& scratch) const {
    const std::uint32_t record = current_[std::size_t(column.table)];
    if (record == JoinAnswer::kNoRecord) return {};
    return answer_.tables[std::size_t(column.table)]->cell(int(record), column.field, scratch);
  }

  SqlCell operandOf(const PlanFilter& f) const {
    return f.isParameter ? parameterCells_.value(f.parameter) : constantCell(f.constant);
  }

  bool passes(const PlanFilter& f) {
    SqlCell value = cellOf(f.column, scratch_);
    if (f.op == FilterOp::IsNull) return value.type == SqlCell::Type::Null;
    if (f.op == FilterOp::IsNotNull) return value.type != SqlCell::Type::Null;
    if (value.type == SqlCell::Type::Null && f.blankIsEmpty) {
      value.type = SqlCell::Type::Text;
      value.data = "";
      value.size = 0;
    }
    const SqlCell other = operandOf(f);
    if (value.type == SqlCell::Type::Null || other.type == SqlCell::Type::Null) return false;
    return holds(f.op, compareSameClass(value, other, f.column.collation));
  }

  bool passesAll(const std::vector<PlanFilter>& filters) {
    return std::all_of(filters.begin(), filters.end(),
                       [&](const PlanFilter& f) { return passes(f); });
  }

  // The records of the driving table that its "=" filters let through, through the index of the
  // filter that leaves the fewest (as SQLite's planner would take the most selective one); false
  // when no filter can be looked up, and every record is to be walked.
  bool lookedUpRows(const PlanStep& step, StoredTable::Rows& best) const {
    StoredTable& table = *answer_.tables[std::size_t(step.table)];
    bool found = false;
    for (const PlanFilter& f : step.filters) {
      if (f.op != FilterOp::Equal || f.blankIsEmpty || !table.indexable(f.column.field)) continue;
      const SqlCell key = operandOf(f);
      if (!table.keyFits(f.column.field, key.type)) continue;
      const StoredTable::Rows rows = table.equalRows(f.column.field, key);
      if (!found || rows.end - rows.begin < best.end - best.begin) best = rows;
      found = true;
    }
    return found;
  }

  void drive() {
    const PlanStep& first = plan_.steps.front();
    StoredTable& table = *answer_.tables[std::size_t(first.table)];
    StoredTable::Rows rows;
    if (lookedUpRows(first, rows)) {
      for (const std::uint32_t* r = rows.begin; r != rows.end; ++r) take(0, *r);
    } else {
      const std::uint32_t count = std::uint32_t(table.recordCount());
      for (std::uint32_t r = 0; r < count; ++r) take(0, r);
    }
    current_[std::size_t(first.table)] = JoinAnswer::kNoRecord;
  }

  // Record `record` of step `index`'s table, if it passes the step's filters, with every
  // combination of the steps after it.
  void take(std::size_t index, std::uint32_t record) {
    const PlanStep& step = plan_.steps[index];
    current_[std::size_t(step.table)] = record;
    if (index == 0 && (++driven_ & 0xFFF) == 0 && busy_) busy_();
    if (!passesAll(step.filters)) return;
    if (index + 1 == plan_.steps.size())
      finish();
    else
      join(index + 1);
  }

  bool otherKeysMatch(const PlanStep& step, std::uint32_t record) {
    StoredTable& table = *answer_.tables[std::size_t(step.table)];
    for (std::size_t k = 1; k < step.keys.size(); ++k) {
      const auto& [field, earlier] = step.keys[k];
      const SqlCell theirs = cellOf(earlier, scratch_);
      const SqlCell mine = table.cell(int(record), field, keyScratch_);
      if (theirs.type == SqlCell::Type::Null || mine.type == SqlCell::Type::Null) return false;
      if (compareSameClass(mine, theirs, PlanCollation::Binary) != 0) return false;
    }
    return true;
  }

  void join(std::size_t index) {
    const PlanStep& step = plan_.steps[index];
    StoredTable& table = *answer_.tables[std::size_t(step.table)];
    const auto& [field, earlier] = step.keys.front();
    QByteArray probeBytes;
    const SqlCell probe = cellOf(earlier, probeBytes);
    bool matched = false;
    if (probe.type != SqlCell::Type::Null && table.keyFits(field, probe.type)) {
      const StoredTable::Rows rows = table.equalRows(field, probe);
      for (const std::uint32_t* r = rows.begin; r != rows.end; ++r) {
        current_[std::size_t(step.table)] = *r;
        if (!otherKeysMatch(step, *r) || !passesAll(step.filters)) continue;
        matched = true;
        if (index + 1 == plan_.steps.size())
          finish();
        else
          join(index + 1);
      }
    }
    current_[std::size_t(step.table)] = JoinAnswer::kNoRecord;
    if (matched || !step.leftOuter) return;
    if (index + 1 == plan_.steps.size())
      finish();
    else
      join(index + 1);
  }

  void finish() {
    if (!passesAll(plan_.postFilters)) return;
    answer_.records.insert(answer_.records.end(), current_.begin(), current_.end());
  }

  // The answer's order: ORDER BY, then (DISTINCT) the answer columns or the tables' record
  // numbers in FROM order. Rows made in FROM order already come in record-number order.
  void order() {
    const bool byRecords = !plan_.distinct && !plan_.fromOrder;
    if (plan_.order.empty() && !plan_.distinct && !byRecords) return;
    std::vector<PlanColumn> columns;
    std::vector<bool> descending;
    for (const auto& o : plan_.order) {
      columns.push_back(o.column);
      descending.push_back(o.descending);
    }
    if (plan_.distinct)
      for (const PlanColumn& c : plan_.outputs) {
        columns.push_back(c);
        descending.push_back(false);
      }
    const std::size_t rows = answer_.rowCount(), width = columns.size();
    std::vector<SortValue> keys(rows * width);
    for (std::size_t r = 0; r < rows; ++r) {
      std::copy_n(answer_.row(r), current_.size(), current_.begin());
      for (std::size_t c = 0; c < width; ++c) {
        const SqlCell cell = cellOf(columns[c], scratch_);
        SortValue& v = keys[r * width + c];
        v.type = cell.type;
        v.integer = cell.integer;
        v.number = isNumber(cell.type) ? numberOf(cell) : 0;
        if (cell.type == SqlCell::Type::Text || cell.type == SqlCell::Type::Blob)
          v.bytes.assign(cell.data, std::size_t(cell.size));
      }
    }
    const std::size_t tableCount = answer_.tables.size();
    const auto compareRows = [&](std::size_t a, std::size_t b) {
      for (std::size_t c = 0; c < width; ++c) {
        int order =
            compareSortValues(keys[a * width + c], keys[b * width + c], columns[c].collation);
        if (descending[c]) order = -order;
        if (order != 0) return order;
      }
      if (!byRecords) return 0;
      // A missing record (a left join without a match) is a blank record number: first.
      const auto rank = [](std::uint32_t r) {
        return r == JoinAnswer::kNoRecord ? std::uint64_t(0) : std::uint64_t(r) + 1;
      };
      for (std::size_t t = 0; t < tableCount; ++t) {
        const std::uint64_t x = rank(answer_.row(a)[t]), y = rank(answer_.row(b)[t]);
        if (x != y) return x < y ? -1 : 1;
      }
      return 0;
    };
    std::vector<std::size_t> order(rows);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compareRows(a, b) < 0; });
    std::vector<std::uint32_t> sorted;
    sorted.reserve(answer_.records.size());
    for (std::size_t i = 0; i < rows; ++i) {
      // DISTINCT: a row equal in every answer column to the one kept before it goes.
      if (plan_.distinct && i > 0 && compareRows(order[i - 1], order[i]) == 0) continue;
      sorted.insert(sorted.end(), answer_.row(order[i]), answer_.row(order[i]) + tableCount);
    }
    answer_.records = std::move(sorted);
  }

  const JoinPlan& plan_;
  const std::function<void()>& busy_;
  JoinAnswer answer_;
  std::vector<std::uint32_t> current_;  // the record of each table in the row being made
  QMap<QString, SqlCell> parameterCells_;
  QMap<QString, QByteArray> parameterBytes_;
  QByteArray scratch_, keyScratch_;
  std::uint64_t driven_ = 0;
};

}  // namespace

JoinAnswer runJoin(const JoinPlan& plan, std::vector<std::shared_ptr<StoredTable>> tables,
                   const QMap<QString, Value>& parameters, const std::function<void()>& busy) {
  return JoinRun(plan, std::move(tables), parameters, busy).run();
}

}  // namespace tovantra::engine
