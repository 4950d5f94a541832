#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/folders.h"

namespace tovantra::app {

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key), lock_(QDir::temp().filePath(key + ".lock")) {
  // A running first copy holds the lock for as long as it lives; only a lock whose process is
  // gone counts as stale.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::KeyFor(const QString& executableFile) {
  return QFileInfo(executableFile).completeBaseName() + "-" + platform::currentUserKey();
}

bool SingleInstance::TryBecomeFirst() {
  if (!lock_.tryLock(0)) return false;
  QLocalServer::removeServer(key_);  // a socket left by a copy that crashed
  server_ = std::make_unique<QLocalServer>();
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      emit ActivationRequested();
    }
  });
  server_->listen(key_);
  return true;
}

SingleInstance::Start SingleInstance::Claim() {
  if (TryBecomeFirst()) return Start::First;
  if (SignalFirst()) return Start::HandedOver;
  // The lock's holder is not listening: no copy of ours runs under that process number any more.
  // (A living holder on Windows keeps its lock file open, and the removal then fails.)
  if (lock_.removeStaleLockFile() && TryBecomeFirst()) return Start::First;
  return Start::HandedOver;
}

bool SingleInstance::SignalFirst() {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(2000)) return false;
  socket.write("raise\n");
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

}  // namespace tovantra::app
