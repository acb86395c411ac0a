// Long work in the window: the bar shows while it runs, and Cancel undoes an activation
// as an error would, leaving the game folder as it was.
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "fixtures/gated_os.h"
#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {
// Enough files that the work is still running when the test steps in.
FileList ManyFiles() {
  FileList files;
  for (int i = 0; i < 300; ++i) files.push_back({"data/f" + std::to_string(i) + ".txt", "mod"});
  return files;
}
}  // namespace

class ProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void cancelUndoesTheActivation_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
  }
  void cancelUndoesTheActivation() {
    QFETCH(bool, escape);
    UiGame g;
    g.AddGameFile("data/f7.txt", "game 7");
    g.AddMod("Big", ManyFiles());
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // The activation waits at its tenth file while the test looks and presses Cancel.
    GatedOs gate(10);
    ScopedOs os(gate);
    bool barShown = false;
    bool pathShown = true;
    QString barText;
    QTimer::singleShot(0, w.get(), [&] {
      const bool reached = gate.WaitUntilReached();
      auto* bar = Find<QProgressBar>(w.get(), "ProgressBar");
      // The window's thread is free: the bar comes while the work is held.
      QTRY_VERIFY(reached && bar->isVisible());
      barShown = bar->isVisible();
      barText = bar->text();
      // Cancel stands where the log file's "..." is; that one steps aside.
      pathShown = Find<QToolButton>(w.get(), "Bt_LPath")->isVisible();
      if (escape) {
        QTest::keyClick(w.get(), Qt::Key_Escape);
      } else {
        Find<QToolButton>(w.get(), "Bt_Cancel")->click();
      }
      gate.Open();
    });
    Select(List(w.get(), "LB_DMods"), {"Big"});
    Click(w.get(), "SB1");

    QVERIFY(barShown);
    QVERIFY(!pathShown);
    QVERIFY(Find<QToolButton>(w.get(), "Bt_LPath")->isVisible());
    // What is done, in files of the total.
    QVERIFY2(barText.startsWith("Activating Big: ") && barText.contains(" of 300 files ("),
             qPrintable(barText));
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

  // Cancel during work that cannot stop midway (one mod's deactivation) is not ignored
  // in silence: the log says whether the work stopped or was finished. With several mods
  // it stops between two of them.
  void cancelIsAnsweredEvenWhereWorkCannotStop_data() {
    QTest::addColumn<bool>("two");
    QTest::newRow("one mod") << false;
    QTest::newRow("two mods") << true;
  }
  void cancelIsAnsweredEvenWhereWorkCannotStop() {
    QFETCH(bool, two);
    UiGame g;
    g.AddMod("Big", ManyFiles());
    if (two) g.AddMod("Small", {{"data/small.txt", "s"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), two ? QStringList({"Small"}) : QStringList());
    if (two) Click(w.get(), "SB1");
    Select(List(w.get(), "LB_DMods"), {"Big"});
    Click(w.get(), "SB1");
    const QStringList both = two ? QStringList({"Small", "Big"}) : QStringList({"Big"});
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), both);

    // Cancel while the first mod's deactivation is held at its tenth file.
    GatedOs gate(10);
    ScopedOs os(gate);
    bool disabledOnClick = false;
    QTimer::singleShot(0, w.get(), [&] {
      QVERIFY(gate.WaitUntilReached());
      auto* cancel = Find<QToolButton>(w.get(), "Bt_Cancel");
      cancel->click();
      disabledOnClick = !cancel->isEnabled();
      gate.Open();
    });
    Select(List(w.get(), "LB_AMods"), both);  // Big, the latest, goes first
    Click(w.get(), "SB2");

    QVERIFY(disabledOnClick);
    QVERIFY(Find<QToolButton>(w.get(), "Bt_Cancel")->isEnabled());
    const QString log = LogText(w.get());
    QVERIFY2(log.contains("Cancelled:") || log.contains("Not cancelled:"), qPrintable(log));
    // Whichever it was, each mod is wholly in or wholly out.
    const QStringList left = Texts(List(w.get(), "LB_AMods"));
    QCOMPARE(g.GameHas("data/f0.txt"), left.contains("Big"));
    QCOMPARE(g.GameHas("data/f299.txt"), left.contains("Big"));
    QCOMPARE(g.GameHas("data/small.txt"), left.contains("Small"));
    // Asked during the first of two, the second is not begun.
    if (two) QVERIFY2(!left.isEmpty() && log.contains("Cancelled:"), qPrintable(log));
  }

  // While the work runs on its own thread the window answers, but starts nothing new: F5
  // and Enter rest, and closing the window stops the work first, then closes.
  void theWindowAnswersButStartsNothingMeanwhile() {
    UiGame g;
    g.AddMod("Big", ManyFiles());
    g.AddMod("Other", {{"data/other.txt", "o"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->activateWindow();

    GatedOs gate(10);
    ScopedOs os(gate);
    bool stillOpen = false;
    QTimer::singleShot(0, w.get(), [&] {
      if (!gate.WaitUntilReached()) return;
      QListWidget* avail = List(w.get(), "LB_DMods");
      avail->setCurrentRow(avail->count() - 1);
      QTest::keyClick(avail, Qt::Key_Return);
      QTest::keyClick(w.get(), Qt::Key_F5);
      w->close();
      stillOpen = w->isVisible();
      gate.Open();
    });
    Select(List(w.get(), "LB_DMods"), {"Big"});
    Click(w.get(), "SB1");

    QVERIFY(stillOpen);
    const QString log = LogText(w.get());
    QVERIFY2(
        log.contains("Closing as soon as the operation has stopped.") && log.contains("Cancelled:"),
        qPrintable(log));
    QTRY_VERIFY(!w->isVisible());
    // Neither Big (cancelled) nor Other (its Enter came mid-work) is in the game.
    QVERIFY(!g.GameHas("data/f0.txt"));
    QVERIFY(!g.GameHas("data/other.txt"));
  }
};

KORVANE_UI_TEST_MAIN(ProgressTest)
#include "test_progress.moc"
