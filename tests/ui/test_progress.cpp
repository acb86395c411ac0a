// Long work in the window: the bar shows while it runs, and Cancel undoes an activation
// as an error would, leaving the game folder as it was.
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

class ProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void cancelUndoesTheActivation() {
    UiGame g;
    FileList files;
    for (int i = 0; i < 300; ++i) files.push_back({"data/f" + std::to_string(i) + ".txt", "mod"});
    g.AddGameFile("data/f7.txt", "game 7");
    g.AddMod("Big", files);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    bool barShown = false;
    QTimer::singleShot(0, w.get(), [&] {
      barShown = Find<QProgressBar>(w.get(), "ProgressBar")->isVisible();
      Find<QToolButton>(w.get(), "Bt_Cancel")->click();
    });
    Select(List(w.get(), "LB_DMods"), {"Big"});
    Click(w.get(), "SB1");

    QVERIFY(barShown);
    QVERIFY(!Find<QProgressBar>(w.get(), "ProgressBar")->isVisible());
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList());
    QCOMPARE(g.GameText("data/f7.txt"), std::string("game 7"));
    QVERIFY(!g.GameHas("data/f8.txt"));
    QVERIFY(LogText(w.get()).contains("Cancelled:"));
    // The next activation runs to its end.
    Select(List(w.get(), "LB_DMods"), {"Big"});
    Click(w.get(), "SB1");
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Big"}));
  }
};

KORVANE_UI_TEST_MAIN(ProgressTest)
#include "test_progress.moc"
