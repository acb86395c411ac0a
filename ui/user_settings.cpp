/*
 * Reads and writes per-user values in one QSettings store: a list of recent game folders in
 * canonical form, trimmed to kRecentGameFolders, and the four window frame margins. Each call
 * opens the store anew.
 */
#include "ui/user_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace UserSettings {

namespace {

QSettings Store() { return QSettings(QStringLiteral("Korvane"), QStringLiteral("Korvane")); }

const QString kRecentKey = QStringLiteral("Game folders/Recent");
const QString kFrameKey = QStringLiteral("Window/Frame margins");

}  // namespace

QString CanonicalFolder(const QString& folder) {
  const QFileInfo info(folder);
  const QString canonical = info.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist.
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QStringList RecentGameFolders() {
  QStringList folders;
  for (const QString& folder : Store().value(kRecentKey).toStringList()) {
    // Folders are filtered only here; RememberGameFolder works on the stored list as it is, so
    // folders that are gone still take places among the eight.
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !folders.contains(folder))
      folders << folder;
  }
  return folders;
}

void RememberGameFolder(const QString& folder) {
  const QString canonical = CanonicalFolder(folder);
  QStringList folders = Store().value(kRecentKey).toStringList();
  folders.removeAll(canonical);
  folders.prepend(canonical);
  while (folders.size() > kRecentGameFolders) folders.removeLast();
  QSettings store = Store();
  store.setValue(kRecentKey, folders);
}

QMargins FrameMargins() {
  const QList<QVariant> values = Store().value(kFrameKey).toList();
  // Empty margins stand for no usable stored frame.
  if (values.size() != 4) return {};
  int m[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    m[i] = values[i].toInt(&ok);
    // A frame is a few pixels wide; anything else is not one this desktop drew.
    if (!ok || m[i] < 0 || m[i] > 200) return {};
  }
  return QMargins(m[0], m[1], m[2], m[3]);
}

void SetFrameMargins(const QMargins& margins) {
  // Skips the write when the stored value already matches.
  if (margins == FrameMargins()) return;
  QSettings store = Store();
  store.setValue(kFrameKey, QList<QVariant>{margins.left(), margins.top(), margins.right(),
                                            margins.bottom()});
}

}  // namespace UserSettings
