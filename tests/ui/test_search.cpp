// The search field: both lists show only the mods whose name holds the text, case
// ignored, as it is typed; Escape clears it; the commands act only on the mods shown.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Collects the texts of rows that are not hidden, in list order. The filter hides rows instead of
// removing them, so count() still includes filtered-out mods and each row must be checked.
QStringList Shown(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) {
    if (!list->item(i)->isHidden()) texts << list->item(i)->text();
  }
  return texts;
}

// Four mods, each with one file named after it. The names are chosen so that "al" matches three of
// them regardless of case (Alpha, alpine, HALberd) and misses Beta Sounds.
void AddMods(UiGame& g) {
  for (const char* name : {"Alpha Armor", "alpine Trees", "Beta Sounds", "Gamma HALberd"}) {
    g.AddMod(name, {{std::string("data/") + name + ".txt", name}});
  }
}

// Clears the field first, so each call replaces the filter rather than appending to it. keyClicks
// types one character at a time, so the filter is exercised as it is typed.
void Type(T_Zep* w, const QString& text) {
  auto* search = Find<QLineEdit>(w, "ED_Search");
  search->clear();
  QTest::keyClicks(search, text);
}

}  // namespace

class SearchTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  // Before typing, Alpha Armor and Beta Sounds are activated, so the available list holds the
  // other two. For example, "AL" matches alpine Trees and Gamma HALberd there, and Alpha Armor in
  // the activated list.
  void filtersBothListsAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("activated");
    QTest::newRow("empty") << "" << QStringList({"alpine Trees", "Gamma HALberd"})
                           << QStringList({"Alpha Armor", "Beta Sounds"});
    QTest::newRow("case ignored") << "AL" << QStringList({"alpine Trees", "Gamma HALberd"})
                                  << QStringList({"Alpha Armor"});
    QTest::newRow("inside the name") << "s" << QStringList({"alpine Trees"})
                                     << QStringList({"Beta Sounds"});
    // Matching is by substring with the space included: "alpha armor" contains "a a", but "gamma
    // halberd" and "beta sounds" do not.
    QTest::newRow("with a space") << "a a" << QStringList() << QStringList({"Alpha Armor"});
    QTest::newRow("nothing matches") << "zzz" << QStringList() << QStringList();
  }
  void filtersBothListsAsTyped() {
    QFETCH(QString, text);
    QFETCH(QStringList, available);
    QFETCH(QStringList, activated);
    UiGame g;
    AddMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha Armor", "Beta Sounds"});
    Click(w.get(), "SB1");
    Type(w.get(), text);
    QCOMPARE(Shown(List(w.get(), "LB_DMods")), available);
    QCOMPARE(Shown(List(w.get(), "LB_AMods")), activated);
  }

  void ctrlFFindsAndEscapeClears() {
    UiGame g;
    AddMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->activateWindow();
    QListWidget* available = List(w.get(), "LB_DMods");
    available->setFocus();
    // Ctrl+F is pressed while the list has focus. QTRY waits because the focus moves to the field
    // through events.
    QTest::keyClick(available, Qt::Key_F, Qt::ControlModifier);
    auto* search = Find<QLineEdit>(w.get(), "ED_Search");
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClicks(search, "beta");
    QCOMPARE(Shown(available), QStringList({"Beta Sounds"}));
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    // No mod is activated in this test, so clearing brings back all four rows.
    QCOMPARE(Shown(available).size(), 4);
  }

  // A mod selected before the filter hid it, or selected while hidden, is not acted on.
  void commandsActOnlyOnShownMods() {
    UiGame g;
    AddMods(g);
    g.AddMod("Other", {{"data/other.txt", "o"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QListWidget* available = List(w.get(), "LB_DMods");
    QListWidget* activated = List(w.get(), "LB_AMods");

    // This selection is made before the filter, so Beta Sounds and Other are already selected when
    // "al" hides them. The second selectAll selects the hidden rows again, yet only the three
    // shown mods are activated.
    available->selectAll();
    Type(w.get(), "al");
    available->selectAll();  // selects hidden rows too
    Click(w.get(), "SB1");
    QCOMPARE(Texts(activated), QStringList({"Alpha Armor", "alpine Trees", "Gamma HALberd"}));
    QVERIFY(!g.GameHas("data/Beta Sounds.txt"));
    QVERIFY(!g.GameHas("data/other.txt"));
    // The refilled lists keep the filter.
    QCOMPARE(Shown(available), QStringList());

    // "alp" hides Gamma HALberd in the activated list. selectAll still selects it, but it stays
    // active and its file stays in the game.
    Type(w.get(), "alp");
    activated->selectAll();
    Click(w.get(), "SB2");
    QCOMPARE(Texts(activated), QStringList({"Gamma HALberd"}));
    QVERIFY(g.GameHas("data/Gamma HALberd.txt"));

    // With the keyboard: Enter in the filtered list.
    Type(w.get(), "beta");
    // Beta Sounds is the only shown row. Enter activates it, and it is added after Gamma HALberd,
    // which was already active.
    available->selectAll();
    available->setFocus();
    QTest::keyClick(available, Qt::Key_Return);
    QCOMPARE(Texts(activated), QStringList({"Gamma HALberd", "Beta Sounds"}));
  }

  // All four mods are activated and selected, then "a a" leaves only Alpha Armor shown. The group
  // therefore stores just that one quoted name in section ZEPH GROUPS.
  void saveSelectedSavesOnlyShownMods() {
    UiGame g;
    AddMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    List(w.get(), "LB_DMods")->selectAll();
    Click(w.get(), "SB1");
    QListWidget* activated = List(w.get(), "LB_AMods");
    activated->selectAll();
    Type(w.get(), "a a");
    Find<QComboBox>(w.get(), "CB_Groups")->setEditText("Shown");
    Click(w.get(), "SB_GrSelSave");
    QCOMPARE(g.ModsIniValue("ZEPH GROUPS", "Shown"), std::string("\"Alpha Armor\""));
  }
};

KORVANE_UI_TEST_MAIN(SearchTest)
#include "test_search.moc"
