// One running window per desktop session. The first start listens on a local socket
// whose name is made from the window's class name, the user and the session; a second
// start that reaches it asks it to come to the front and ends.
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
