#include "engine/sql/translation_cache.h"

namespace tovantra::engine {

QString TranslationCache::keyOf(const QString& text, const QString& folder) {
  return folder + QChar(0) + text;
}

const TranslationCache::Entry* TranslationCache::find(const QString& text, const QString& folder) {
  const auto it = index_.find(keyOf(text, folder));
  if (it == index_.end()) return nullptr;
  items_.splice(items_.begin(), items_, it->second);
  return &it->second->second;
}

const TranslationCache::Entry& TranslationCache::insert(const QString& text, const QString& folder,
                                                        Entry entry) {
  erase(text, folder);
  QString key = keyOf(text, folder);
  items_.emplace_front(key, std::move(entry));
  index_.emplace(std::move(key), items_.begin());
  while (items_.size() > capacity_) {
    index_.erase(items_.back().first);
    items_.pop_back();
  }
  return items_.front().second;
}

void TranslationCache::erase(const QString& text, const QString& folder) {
  const auto it = index_.find(keyOf(text, folder));
  if (it == index_.end()) return;
  items_.erase(it->second);
  index_.erase(it);
}

}  // namespace tovantra::engine
