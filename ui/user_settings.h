// What Korvane keeps for the user rather than for one game: the game folders opened
// lately, and the frame the desktop drew around the window last time (so that the window
// can be placed exactly before the desktop tells the frame again). Kept where the platform
// keeps a program's settings (QSettings for organisation and application "Korvane"),
// never in a game folder.
#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>

namespace UserSettings {

inline constexpr int kRecentGameFolders = 8;

// The game folders opened lately, the latest first; folders that are gone are left out.
QStringList RecentGameFolders();
// Puts folder at the top of the list (once, in its canonical form).
void RememberGameFolder(const QString& folder);

QMargins FrameMargins();
void SetFrameMargins(const QMargins& margins);

// The canonical form of a folder (links resolved, no trailing delimiter); the folder as
// given, made absolute, when it does not exist.
QString CanonicalFolder(const QString& folder);

}  // namespace UserSettings
