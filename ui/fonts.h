// The window is laid out in pixels for Tahoma and Segoe UI. Where those families are
// missing the desktop's sans-serif takes their place at the same pixel sizes and weights,
// so that the fixed positions still hold.
#pragma once

#include <QFont>

QFont TahomaFont(int pixels, QFont::Weight weight = QFont::Normal);
QFont SegoeFont(int pixels, QFont::Weight weight = QFont::Normal);
// The wide, heavy face of the arrow buttons.
QFont SegoeSemiboldFont(int pixels, QFont::Weight weight = QFont::Bold);
