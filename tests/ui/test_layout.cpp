// The layout rules: equal list widths, the log panel's limits, the splitter's snap after
// a drag and the "X" that collapses the log panel.
#include <QToolButton>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Drags the splitter bar by dy pixels (positive: down) in one press and release.
void DragSplitter(T_Zep* w, int dy) {
  QWidget* bar = Find<QWidget>(w, "VSplit");
  const QPoint start(40, 3);
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(0, dy));
}

void ResizeOuter(T_Zep* w, int width, int height) {
  const QSize frame = w->frameGeometry().size() - w->size();
  w->resize(width - frame.width(), height - frame.height());
  QCoreApplication::processEvents();
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void designLayoutAtFirstStart() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QCOMPARE(w->size(), QSize(918, 603));
    QCOMPARE(w->LowHeight(), 131);
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), 131);
    // The splitter sits directly above the log panel.
    QCOMPARE(Find<QWidget>(w.get(), "VSplit")->geometry().bottom() + 1,
             Find<QWidget>(w.get(), "P_Low")->geometry().top());
    QCOMPARE(Find<QWidget>(w.get(), "LB_DMods")->width(),
             Find<QWidget>(w.get(), "LB_AMods")->width() + 1);
  }

  void splitterSnapsAfterADrag_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("expected");
    QTest::newRow("30 opens to 65") << 30 << 65;
    QTest::newRow("64 opens to 65") << 64 << 65;
    QTest::newRow("3 opens to 65") << 3 << 65;
    QTest::newRow("65 stays") << 65 << 65;
    QTest::newRow("100 stays") << 100 << 100;
    QTest::newRow("2 stays collapsed") << 2 << 2;
    QTest::newRow("beyond the bottom collapses") << -200 << 2;
    // -1: the maximum, the window's outer height - 380.
    QTest::newRow("beyond the maximum") << 400 << -1;
  }
  void splitterSnapsAfterADrag() {
    QFETCH(int, target);
    QFETCH(int, expected);
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    if (expected < 0) expected = w->OuterBounds().height() - 380;
    DragSplitter(w.get(), w->LowHeight() - target);
    QCOMPARE(w->LowHeight(), expected);
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), expected);
  }

  void xCollapsesTheLogPanelAndTheSplitterOpensIt() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Click(w.get(), "SB_LPClose");
    QCOMPARE(w->LowHeight(), 2);
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), 2);
    DragSplitter(w.get(), -40);
    QCOMPARE(w->LowHeight(), 65);
    Click(w.get(), "SB_LPClose");
    w.reset();
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Win Split"), std::string("2"));
  }

  // "X" leaves a visible way back: "Show log", with the mouse or the keyboard, opens the
  // panel at the height it had, also after a start with a collapsed panel.
  void showLogOpensTheCollapsedPanel_data() {
    QTest::addColumn<int>("before");  // 0: the panel was stored collapsed
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("expected");
    QTest::newRow("mouse") << 180 << false << 180;
    QTest::newRow("keyboard") << 90 << true << 90;
    QTest::newRow("stored collapsed") << 0 << false << 131;
  }
  void showLogOpensTheCollapsedPanel() {
    QFETCH(int, before);
    QFETCH(bool, keyboard);
    QFETCH(int, expected);
    UiGame g;
    if (before == 0) g.WriteModsIni("[ZEPH OPTIONS]\r\nWin Split=2\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    auto* show = Find<QToolButton>(w.get(), "SB_LPShow");
    if (before != 0) {
      QVERIFY(!show->isVisible());
      w->SetLowHeight(before);
      Click(w.get(), "SB_LPClose");
    }
    QCOMPARE(w->LowHeight(), 2);
    QVERIFY(show->isVisible());
    // Inside the window, clear of the lists and the groups bar.
    QVERIFY(w->rect().contains(QRect(show->mapTo(w.get(), QPoint(0, 0)), show->size())));
    QVERIFY(Find<QWidget>(w.get(), "P_Main")->geometry().bottom() <
            show->geometry().top());
    if (keyboard) {
      w->activateWindow();
      show->setFocus();
      QTest::keyClick(show, Qt::Key_Space);
    } else {
      QTest::mouseClick(show, Qt::LeftButton);
    }
    QCOMPARE(w->LowHeight(), expected);
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), expected);
    QVERIFY(!show->isVisible());
  }

  // A small window shows less of the panel, never less than a few lines, and the panel
  // gets its height back when the window grows again.
  void shrinkingTheWindowDoesNotShrinkThePanelForGood() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    ResizeOuter(w.get(), 918, 700);
    w->SetLowHeight(250);
    ResizeOuter(w.get(), 918, 420);
    QCOMPARE(w->LowHeight(), 65);
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), 65);
    QVERIFY(Find<QWidget>(w.get(), "LWin")->height() >= 20);  // a line of the log at least
    ResizeOuter(w.get(), 918, 700);
    QCOMPARE(w->LowHeight(), 250);
    w.reset();
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Win Split"), std::string("250"));
  }

  void logPanelMaximumFollowsTheWindowHeight_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("panel");
    // An open panel keeps a few lines (65) even where the rule would give 40.
    QTest::newRow("minimum window") << 420 << 65 << 65;
    QTest::newRow("tall window") << 700 << 320 << 131;
  }
  void logPanelMaximumFollowsTheWindowHeight() {
    QFETCH(int, height);
    QFETCH(int, maximum);
    QFETCH(int, panel);
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    ResizeOuter(w.get(), 918, height);
    QCOMPARE(w->LowMaxHeight(), maximum);
    QCOMPARE(w->LowHeight(), panel);
    w->SetLowHeight(1000);
    QCOMPARE(w->LowHeight(), maximum);
  }

  void listsStayEquallyWide_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("design") << 918;
    QTest::newRow("odd spare pixel") << 919;
    QTest::newRow("minimum") << 640;
    QTest::newRow("wide") << 1280;
  }
  void listsStayEquallyWide() {
    QFETCH(int, width);
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    ResizeOuter(w.get(), width, 603);
    QWidget* main = Find<QWidget>(w.get(), "P_Main");
    QWidget* left = Find<QWidget>(w.get(), "P_Left");
    QWidget* mid = Find<QWidget>(w.get(), "P_Mid");
    QWidget* right = Find<QWidget>(w.get(), "P_Right");
    const int side = (main->width() - mid->width()) / 2;
    QCOMPARE(left->width(), side);
    QCOMPARE(right->width(), side);
    QCOMPARE(mid->x(), side);
    QCOMPARE(right->geometry().right() + 1, main->width());
    // The lists and the group box follow their panels.
    QCOMPARE(Find<QWidget>(w.get(), "LB_DMods")->width(), side - 10);
    QCOMPARE(Find<QWidget>(w.get(), "LB_AMods")->width(), side - 11);
    QWidget* bar = Find<QWidget>(w.get(), "Panel2");
    QCOMPARE(Find<QWidget>(w.get(), "SB_GrSelSave")->geometry().right() + 1, bar->width() - 10);
    // The buttons above the available list stay whole, side by side, right of its caption.
    const QRect caption = Find<QWidget>(w.get(), "Label2")->geometry();
    QWidget* create = Find<QWidget>(w.get(), "SB_NewMod");
    QWidget* add = Find<QWidget>(w.get(), "SB_AddMod");
    QVERIFY(add->geometry().right() <= Find<QWidget>(w.get(), "LB_DMods")->geometry().right());
    QVERIFY(add->width() >= add->sizeHint().width());
    QVERIFY(create->width() >= create->sizeHint().width());
    QVERIFY(create->geometry().right() < add->x());
    QVERIFY(caption.right() < create->x());
    if (width >= 918) QCOMPARE(add->x(), 242);
  }

  void windowKeepsItsMinimumSize() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    ResizeOuter(w.get(), 300, 200);
    QCOMPARE(w->OuterBounds().size(), QSize(640, 420));
  }
};

KORVANE_UI_TEST_MAIN(LayoutTest)
#include "test_layout.moc"
