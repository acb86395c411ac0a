// The conflict view of one mod: which active mods it overrides and which override it,
// file by file, opened from the mod menu or with Ctrl+K, and used with the keyboard.
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// "caption: child, child" for each top item of the view.
QStringList Content(QDialog* view) {
  // Each top-level item gives one line: its text, then its children's first-column texts joined by
  // commas. An item with no children gives "caption: ".
  auto* tree = Find<QTreeWidget>(view, "TW_Conflicts");
  QStringList lines;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree->topLevelItem(i);
    QStringList children;
    for (int c = 0; c < top->childCount(); ++c) children << top->child(c)->text(0);
    lines << top->text(0) + ": " + children.join(", ");
  }
  return lines;
}

// Polls up to 40 times, 50 ms apart (about 2 s), because the view may open after the triggering
// call returns. It is fatal if the view never appears.
QDialog* OpenView(T_Zep* w) {
  QDialog* view = nullptr;
  for (int i = 0; i < 40 && view == nullptr; ++i) {
    view = w->findChild<QDialog*>("ConflictsDialog");
    if (view == nullptr) QTest::qWait(50);
  }
  if (view == nullptr) qFatal("The conflict view did not open");
  return view;
}

// Three mods activated in this order, each over the one before; "Later" is not active.
void StackThree(UiGame& g, ScriptedPrompts& prompts, T_Zep* w) {
  Q_UNUSED(g);
  // One confirm per activation, which is enough however many of the three activations actually
  // ask.
  prompts.confirms.assign(3, true);  // the conflict questions
  for (const char* mod : {"A Base", "B Middle", "C Top"}) {
    Select(List(w, "LB_DMods"), {mod});
    Click(w, "SB1");
  }
}

// x.txt is in the three stacked mods, z.txt only in B Middle and C Top, and y.txt in A Base and
// Later, so Later conflicts with A Base alone.
void AddMods(UiGame& g) {
  g.AddMod("A Base", {{"data/x.txt", "a"}, {"data/y.txt", "a"}});
  g.AddMod("B Middle", {{"data/x.txt", "b"}, {"data/z.txt", "b"}});
  g.AddMod("C Top", {{"data/x.txt", "c"}, {"data/z.txt", "c"}});
  g.AddMod("Later", {{"data/y.txt", "l"}});
}

}  // namespace

class ConflictViewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void showsBothSidesOfTheSelectedMod_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("mod");
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QString>("summary");
    // In every row, the counts in the summary are mods and the counts in parentheses are files.
    // Paths use backslashes, and active mods are listed in stack order.
    QTest::newRow("bottom of the stack")
        << "LB_AMods"
        << "A Base"
        << QStringList({"Overridden by \"B Middle\" (1 file): data\\x.txt",
                        "Overridden by \"C Top\" (1 file): data\\x.txt"})
        << "\"A Base\" overrides files of no mod and is overridden by 2 mods.";
    QTest::newRow("middle") << "LB_AMods"
                            << "B Middle"
                            << QStringList({"Overrides \"A Base\" (1 file): data\\x.txt",
                                            "Overridden by \"C Top\" (2 files): data\\x.txt, "
                                            "data\\z.txt"})
                            << "\"B Middle\" overrides files of 1 mod and is overridden by 1 mod.";
    QTest::newRow("top") << "LB_AMods"
                         << "C Top"
                         << QStringList({"Overrides \"A Base\" (1 file): data\\x.txt",
                                         "Overrides \"B Middle\" (2 files): data\\x.txt, "
                                         "data\\z.txt"})
                         << "\"C Top\" overrides files of 2 mods and is overridden by no mod.";
    QTest::newRow("not active") << "LB_DMods"
                                << "Later"
                                << QStringList({"Would override \"A Base\" (1 file): data\\y.txt"})
                                << "\"Later\" is not active; it would override files of 1 mod.";
  }
  void showsBothSidesOfTheSelectedMod() {
    QFETCH(QString, list);
    QFETCH(QString, mod);
    QFETCH(QStringList, content);
    QFETCH(QString, summary);
    UiGame g;
    AddMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    StackThree(g, prompts, w.get());
    // Converted to Latin-1 because List and Find take a char pointer.
    QListWidget* box = List(w.get(), list.toLatin1().constData());
    // A right click at the item's centre must pop up PopupMenu1. The view is then opened through
    // its Conflicts1 action.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, ItemCenter(box, mod));
    auto* menu = Find<QMenu>(w.get(), "PopupMenu1");
    QVERIFY(menu->isVisible());
    menu->hide();
    Find<QAction>(w.get(), "Conflicts1")->trigger();
    QDialog* view = OpenView(w.get());
    QVERIFY(view->windowTitle().contains(mod));
    QCOMPARE(Content(view), content);
    QCOMPARE(Find<QLabel>(view, "LB_ConflictSummary")->text(), summary);
  }

  void keyboardOpensAndClosesTheView() {
    UiGame g;
    AddMods(g);
    g.AddMod("Alone", {{"data/alone.txt", "1"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    StackThree(g, prompts, w.get());
    Select(List(w.get(), "LB_DMods"), {"Alone"});
    Click(w.get(), "SB1");
    // The window is activated, and the test waits until it is active, before keys are sent to the
    // list.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QListWidget* activated = List(w.get(), "LB_AMods");
    activated->setFocus();
    activated->setCurrentRow(1);  // B Middle
    // Ctrl+K on the focused list opens the view for its current row.
    QTest::keyClick(activated, Qt::Key_K, Qt::ControlModifier);
    QDialog* view = OpenView(w.get());
    // B Middle gives two lines: it overrides A Base and is overridden by C Top.
    QCOMPARE(Content(view).size(), 2);
    // The tree has the focus: the arrows move through mods and files.
    auto* tree = Find<QTreeWidget>(view, "TW_Conflicts");
    QTRY_VERIFY(tree->hasFocus());
    // Down from the first mod line moves into that mod's first file.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->text(0), QString("data\\x.txt"));
    QTest::keyClick(tree, Qt::Key_Escape);
    // The dialog must be gone from the window's children, not just hidden, once Escape is pressed.
    QTRY_VERIFY(w->findChild<QDialog*>("ConflictsDialog") == nullptr);

    // A mod without conflicts says so. The offscreen platform has no window manager to
    // give the window back its activation when the view closes, as a desktop does.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    activated->setFocus();
    activated->setCurrentRow(3);  // Alone
    QTest::keyClick(activated, Qt::Key_K, Qt::ControlModifier);
    view = OpenView(w.get());
    // Alone shares no file, so the tree is empty and the summary says it overrides no file.
    QCOMPARE(Content(view), QStringList());
    QVERIFY(Find<QLabel>(view, "LB_ConflictSummary")->text().contains("overrides no file"));
  }
};

KORVANE_UI_TEST_MAIN(ConflictViewTest)
#include "test_conflict_view.moc"
