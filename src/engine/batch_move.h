#pragma once

#include <QString>
#include <QStringList>

namespace tovantra::engine {

class Dataset;
class Table;

// Copies the rows of a source dataset into a destination table. Only appending is supported, the
// one mode the program uses.
class BatchMove {
 public:
  enum class Mode { Append };

  void setSource(Dataset* source) { source_ = source; }
  void setDestination(Table* destination) { destination_ = destination; }
  void setMode(Mode mode) { mode_ = mode; }
  // Each entry a field name present on both sides, or "Destination=Source". Empty: every
  // destination field takes the source field of the same name, if there is one.
  QStringList& mappings() { return mappings_; }
  // Lets each source record go once it is moved, so that a large move out of a query needs room
  // for one copy of the rows rather than two. For a query read only to be moved: its moved
  // records read blank afterwards. A table source keeps its rows. Off by default.
  void setReleaseSourceRows(bool on) { releaseSourceRows_ = on; }

  // Appends the source rows in their order, from the first. Stops at the first row that violates
  // the destination's key or holds a value that does not fit (no cutting here), raising
  // EngineError; the rows moved before it stay, and movedCount() tells how many there were.
  // They are written before it returns, unless the destination puts off its writes (a table of
  // a connection with deferred updates): then they are written when it is flushed or closed.
  void execute();
  int movedCount() const { return moved_; }

 private:
  Dataset* source_ = nullptr;
  Table* destination_ = nullptr;
  Mode mode_ = Mode::Append;
  QStringList mappings_;
  bool releaseSourceRows_ = false;
  int moved_ = 0;
};

}  // namespace tovantra::engine
