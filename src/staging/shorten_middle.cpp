#include "staging/shorten_middle.h"

namespace tovantra::staging {

QString ShortenMiddle(const QString& text, int maxLength) {
  if (maxLength >= text.size()) return text;
  const int half = (maxLength - 2) / 2;
  if (half <= 0) return text.left(std::max(maxLength, 0));
  return text.left(half) + ".." + text.right(half);
}

}  // namespace tovantra::staging
