// The text of a failure as the user sees it after a fixed phrase: the engine's own message, or
// what any other exception says.
#pragma once

#include <QString>
#include <exception>

#include "engine/types/engine_error.h"

namespace tovantra::exporting {

inline QString ErrorText(const std::exception& e) {
  if (const auto* engineError = dynamic_cast<const engine::EngineError*>(&e))
    return engineError->message();
  return QString::fromLocal8Bit(e.what());
}

}  // namespace tovantra::exporting
