/*
 * Builds pixel-sized fonts by family name and falls back to the system's general font with a
 * sans-serif hint when the family is not installed. SegoeSemiboldFont tries its own family first
 * and otherwise takes the Segoe UI path with the same size and weight.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QString>

namespace {

QFont PixelFont(const QString& family, int pixels, QFont::Weight weight) {
  QFont font;
  if (QFontDatabase::hasFamily(family)) {
    font.setFamily(family);
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

}  // namespace

QFont TahomaFont(int pixels, QFont::Weight weight) {
  return PixelFont(QStringLiteral("Tahoma"), pixels, weight);
}

QFont SegoeFont(int pixels, QFont::Weight weight) {
  return PixelFont(QStringLiteral("Segoe UI"), pixels, weight);
}

QFont SegoeSemiboldFont(int pixels, QFont::Weight weight) {
  if (QFontDatabase::hasFamily(QStringLiteral("Segoe UI Semibold"))) {
    return PixelFont(QStringLiteral("Segoe UI Semibold"), pixels, weight);
  }
  return SegoeFont(pixels, weight);
}
