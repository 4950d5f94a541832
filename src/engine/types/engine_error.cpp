#include "engine/types/engine_error.h"

#include <algorithm>

namespace tovantra::engine {

EngineError::EngineError(QString message, std::vector<int> codes)
    : message_(std::move(message)), codes_(std::move(codes)), utf8_(message_.toStdString()) {}

bool EngineError::hasCode(int code) const noexcept {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

}  // namespace tovantra::engine
