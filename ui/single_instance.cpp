/*
 * Finds or becomes the one running instance for a key through a named local socket. The name is a
 * hash of the key together with the user, the display and the home folder, so each session gets a
 * name of its own. A later start calls RaiseRunning and sends one raise line. The first start
 * calls Listen and runs its callback for each such line it receives.
 */
#include "ui/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include "ui/user_settings.h"

namespace {

constexpr char kRaiseRequest[] = "raise\n";

}  // namespace

SingleInstance::SingleInstance(const QString& classKey) : name_(ServerName(classKey)) {}

QString SingleInstance::ServerName(const QString& classKey) {
  // The session is the user and the display they work on; the socket name must be a
  // plain file name, so the key is hashed.
  QByteArray key = classKey.toUtf8();
  // Each part follows a newline, so an empty or unset variable still keeps the other parts apart.
  for (const char* variable : {"USER", "LOGNAME", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_ID"}) {
    key += '\n';
    key += qgetenv(variable);
  }
  key += '\n';
  key += QDir::homePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  // Keeps 32 of the 64 hex digits of the SHA-256 digest, so the name always has the same length.
  return QStringLiteral("korvane-") + QString::fromLatin1(hash.left(32));
}

QString SingleInstance::GameKey(const QString& classKey, const QString& gameFolder) {
  return classKey + QLatin1Char('\n') + UserSettings::CanonicalFolder(gameFolder);
}

bool SingleInstance::RaiseRunning(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  // No server answering within the timeout counts as no running instance.
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kRaiseRequest);
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
  onRaise_ = std::move(onRaise);
  // Only the same user may connect to the socket.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name_)) {
    // A socket left behind by an instance that did not end cleanly.
    QLocalServer::removeServer(name_);
    if (!server_.listen(name_)) return false;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Reads whole lines only; a line split over packets waits in the buffer until its newline
        // arrives, and readLine keeps that newline, which is why the request ends in one.
        while (socket->canReadLine()) {
          if (socket->readLine() == kRaiseRequest && onRaise_) onRaise_();
        }
      });
    }
  });
  return true;
}
