// One running window per game folder and desktop session. The first start listens on a
// local socket whose name is made from the window's class name, the game folder, the user
// and the session; a second start for the same game that reaches it asks it to come to
// the front and ends. A start for another game has a socket of its own.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

class SingleInstance : public QObject {
 public:
  explicit SingleInstance(const QString& classKey);

  // The socket name for classKey in this user's desktop session.
  static QString ServerName(const QString& classKey);
  // The key of one game's window: the class name and the game folder's canonical form.
  static QString GameKey(const QString& classKey, const QString& gameFolder);

  // True when a running instance was found and asked to raise its window.
  bool RaiseRunning(int timeoutMs = 2000);
  // Starts answering later starts; onRaise runs for each one. False when the socket
  // could not be set up (the program then simply runs without the check).
  bool Listen(std::function<void()> onRaise);

 private:
  QString name_;
  QLocalServer server_;
  std::function<void()> onRaise_;
};
