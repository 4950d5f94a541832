#pragma once

#include <QString>

#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tovantra::engine {

namespace localsql {
struct Translation;
}

// Translations of query texts, kept for the queries of a session: an export alternates a few
// texts thousands of times over, from several queries, and translating costs more than running.
// An entry records the tables it read and how often their mirrors had been filled then; the
// caller checks those before reuse, since a refilled mirror may have other columns.
class TranslationCache {
 public:
  struct Entry {
    std::shared_ptr<const localsql::Translation> translation;
    std::vector<std::pair<QString, int>> tables;  // table path, fill count of its mirror
  };

  explicit TranslationCache(std::size_t capacity = 64) : capacity_(capacity) {}

  // The entry for `text` run in `folder`, made the most recent; nullptr when none is kept.
  const Entry* find(const QString& text, const QString& folder);
  // Keeps `entry` for `text` in `folder` (replacing an older one), dropping the least recently
  // used entry beyond the capacity.
  const Entry& insert(const QString& text, const QString& folder, Entry entry);
  void erase(const QString& text, const QString& folder);

 private:
  using Item = std::pair<QString, Entry>;  // key, entry; most recent first
  static QString keyOf(const QString& text, const QString& folder);

  std::size_t capacity_;
  std::list<Item> items_;
  std::map<QString, std::list<Item>::iterator> index_;
};

}  // namespace tovantra::engine
