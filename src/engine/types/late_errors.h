#pragma once

#include <QString>

#include <functional>

namespace tovantra::engine {

// Errors that arise where nobody can be told, such as a table's destructor writing pending rows,
// go to this handler. The program points it at its debug log; until then they go to qWarning.
using LateErrorHandler = std::function<void(const QString& message)>;
void setLateErrorHandler(LateErrorHandler handler);
void reportLateError(const QString& message);

}  // namespace tovantra::engine
