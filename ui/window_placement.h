// Where the window goes on the screens there are. Stored bounds that a screen can show are
// kept to the pixel; a window too large for its screen, or whose title bar no screen
// shows, is brought into view. All rectangles are outer bounds (frame included) in the
// logical pixels Qt works in, so a high scale factor is already accounted for.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace Placement {

// How much of the title bar must lie on one screen for the window to count as reachable.
inline constexpr int kTitleBarHeight = 24;
inline constexpr int kTitleBarGrip = 100;

// outer as it is when some screen shows its whole title bar strip (kTitleBarHeight high,
// at least kTitleBarGrip wide) and it fits into the screen it mostly lies on; otherwise
// shrunk to that screen (the primary one when it lies on none) and moved into it.
// available: each screen's available geometry; primary: the primary screen's.
QRect InView(const QRect& outer, const QList<QRect>& available, const QRect& primary);

// The first start: outerSize, no larger than the primary screen's available geometry,
// centred on it.
QRect FirstStart(QSize outerSize, const QRect& primary);

// The available geometries of the screens Qt knows, and the primary one's.
QList<QRect> AvailableScreens();
QRect PrimaryAvailable();

}  // namespace Placement
