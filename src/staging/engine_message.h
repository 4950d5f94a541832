// The text of an error as the staging messages show it.
#pragma once

#include <QString>

#include <exception>

#include "engine/types/engine_error.h"

namespace tovantra::staging {

inline QString EngineMessage(const std::exception& error) {
  if (const auto* engineError = dynamic_cast<const engine::EngineError*>(&error))
    return engineError->message();
  return QString::fromUtf8(error.what());
}

}  // namespace tovantra::staging
