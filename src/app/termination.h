// A request from the system to stop (log-out, kill, Ctrl+C) ends the program the way closing
// its window does, so the settings and the export log are saved and the staging folder flushed.
#pragma once

class QWidget;

namespace tovantra::app {

void CloseOnTermination(QWidget* window);

}  // namespace tovantra::app
