// One running copy per executable name and user: a later copy hands over to the first one.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace tovantra::app {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The key names the copy: the executable's base name and the user.
  explicit SingleInstance(const QString& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  static QString KeyFor(const QString& executableFile);

  // True when no other copy runs: this one then listens for later copies.
  bool TryBecomeFirst();
  // Asks the first copy to bring its window to the front; false when it cannot be reached.
  bool SignalFirst();
  // What a starting copy does: becomes the first, or hands over to the first and should end.
  // A lock whose copy does not answer is a dead copy's whose process number the system gave to
  // another process (Windows and Wine reuse them): it is taken over rather than obeyed.
  enum class Start { First, HandedOver };
  Start Claim();

 signals:
  void ActivationRequested();

 private:
  QString key_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace tovantra::app
