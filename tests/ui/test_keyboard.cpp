// The window with the keyboard alone: focusable, named commands, the lists' keys, the mod
// menu on both lists, and Tab through the whole window without a trap.
#include <QAccessible>
#include <QCursor>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include "engine/mods_handler.h"
#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

class KeyboardTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void everyCommandTakesFocusAndHasAName() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    for (QToolButton* button : w->findChildren<QToolButton*>()) {
      QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
      QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
      // A name in words: ">" or "-->" read out says nothing.
      QVERIFY2(button->accessibleName().contains(QRegularExpression("[A-Za-z]{2}")),
               qPrintable(button->objectName()));
    }
    for (const char* name : {"LB_DMods", "LB_AMods", "CB_Groups", "LWin", "LWFile"}) {
      QVERIFY2(!Find<QWidget>(w.get(), name)->accessibleName().isEmpty(), name);
    }
  }

  void mainCommandsWithTheKeyboardAlone() {
    UiGame g;
    g.AddGameFile("data/a.txt", "game a");
    g.AddMod("Alpha", {{"data/a.txt", "A"}});
    g.AddMod("Beta", {{"data/b.txt", "B"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    QListWidget* avail = List(w.get(), "LB_DMods");
    QListWidget* active = List(w.get(), "LB_AMods");

    // Down to the second mod, Enter: activated.
    avail->setFocus();
    QTest::keyClick(avail, Qt::Key_Home);
    QTest::keyClick(avail, Qt::Key_Down);
    QCOMPARE(SelectedTexts(avail), QStringList({"Beta"}));
    QTest::keyClick(avail, Qt::Key_Return);
    QCOMPARE(Texts(active), QStringList({"Beta"}));
    QVERIFY(g.GameHas("data/b.txt"));

    // Enter on the first: it replaces a game file.
    avail->setFocus();
    QTest::keyClick(avail, Qt::Key_Home);
    QTest::keyClick(avail, Qt::Key_Enter);
    QCOMPARE(Texts(active), QStringList({"Beta", "Alpha"}));
    QCOMPARE(g.GameText("data/a.txt"), std::string("A"));

    // Delete in the activated list deactivates the selected mod.
    active->setFocus();
    QTest::keyClick(active, Qt::Key_End);
    QCOMPARE(SelectedTexts(active), QStringList({"Alpha"}));
    QTest::keyClick(active, Qt::Key_Delete);
    QCOMPARE(Texts(active), QStringList({"Beta"}));
    QCOMPARE(g.GameText("data/a.txt"), std::string("game a"));

    // F5 rescans: a mod made on disk meanwhile appears.
    g.AddMod("Gamma", {{"data/c.txt", "C"}});
    QTest::keyClick(w.get(), Qt::Key_F5);
    QCOMPARE(Texts(avail), QStringList({"Alpha", "Gamma"}));
  }

  void theMenuKeyOpensTheModMenuOnEitherList() {
    UiGame g;
    g.AddMod("Alpha", {{"data/a.txt", "A"}});
    g.AddMod("Beta", {{"data/b.txt", "B"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    Select(List(w.get(), "LB_DMods"), {"Beta"});
    Click(w.get(), "SB1");
    auto* menu = Find<QMenu>(w.get(), "PopupMenu1");

    QListWidget* avail = List(w.get(), "LB_DMods");
    avail->setFocus();
    avail->setCurrentRow(0);
    QTest::keyClick(avail, Qt::Key_Menu);
    QVERIFY(menu->isVisible());
    QVERIFY(Find<QAction>(w.get(), "RenameMod1")->isEnabled());
    menu->hide();

    // On the activated list: update options and the folder, not rename or delete.
    QListWidget* active = List(w.get(), "LB_AMods");
    active->setFocus();
    active->setCurrentRow(0);
    QTest::keyClick(active, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu->isVisible());
    QVERIFY(!Find<QAction>(w.get(), "RenameMod1")->isEnabled());
    QVERIFY(!Find<QAction>(w.get(), "DeleteMod1")->isEnabled());
    QVERIFY(Find<QAction>(w.get(), "Options1")->isEnabled());
    menu->hide();

    // Its update options can be set while it is active. The dialog opens where the menu
    // stood, below the mod, wherever the mouse pointer is.
    QCursor::setPos(0, 0);
    const QPoint below =
        active->viewport()->mapToGlobal(active->visualItemRect(active->item(0)).bottomLeft());
    prompts.optionResults = {0x1000000 + 0x02};
    Find<QAction>(w.get(), "Options1")->trigger();
    QCOMPARE(g.ModsIniValue("ZEPH SETTINGS", "Beta"), std::string("2"));
    const std::string at = " " + std::to_string(below.x()) + " " + std::to_string(below.y());
    QVERIFY2(!prompts.asked.empty() && prompts.asked.back().ends_with(at),
             prompts.asked.empty() ? "nothing asked" : prompts.asked.back().c_str());
  }

  // Tab visits every command once per round and comes back to where it began.
  void tabRunsThroughTheWindow() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    QWidget* start = List(w.get(), "LB_DMods");
    start->setFocus();
    QSet<QString> seen;
    for (int i = 0; i < 60 && (i == 0 || QApplication::focusWidget() != start); ++i) {
      QWidget* now = QApplication::focusWidget();
      QVERIFY(now != nullptr);
      seen << now->objectName();
      QTest::keyClick(now, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), start);
    for (const char* name :
         {"SB1", "SB2", "SB4", "SB3", "LB_AMods", "CB_Groups", "SB_GrLoad", "SB_GrSave", "LWin"}) {
      QVERIFY2(seen.contains(QString::fromLatin1(name)), name);
    }
  }
};

KORVANE_UI_TEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
