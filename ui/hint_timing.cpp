#include "ui/hint_timing.h"

#include <QApplication>
#include <QProxyStyle>

namespace {

constexpr int kHintPauseMs = 200;

class HintTimingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return kHintPauseMs;
    if (hint == QStyle::SH_ToolTip_FallAsleepDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void SetHintTiming() {
  if (dynamic_cast<HintTimingStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new HintTimingStyle);
}
