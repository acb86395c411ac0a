// The groups bar: every group button on a real game folder, "Save Sel." with and without
// a selection, and "Mod Groups:" selecting a group's members.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Three mods with one distinct file each, so none of them conflict and each file's presence in the
// game shows whether its mod is active; beta is lower case among capitalised names.
void AddThreeMods(UiGame& g) {
  g.AddMod("Alpha", {{"data/a.txt", "A"}});
  g.AddMod("beta", {{"data/b.txt", "B"}});
  g.AddMod("Gamma", {{"data/c.txt", "C"}});
}

// Selects the names in the available list and presses SB1 to activate them.
void Activate(T_Zep* w, const QStringList& names) {
  Select(List(w, "LB_DMods"), names);
  Click(w, "SB1");
}

// Puts the name in the combo box's edit field as if typed, without choosing one of its items.
void TypeGroup(T_Zep* w, const QString& name) {
  Find<QComboBox>(w, "CB_Groups")->setEditText(name);
}

// Returns the combo box's items, the stored group names, in their order.
QStringList GroupItems(T_Zep* w) {
  auto* box = Find<QComboBox>(w, "CB_Groups");
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

}  // namespace

class GroupsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  // The group Set holds Gamma then beta. --> makes the active list exactly the group in that
  // order, ++> appends the group after Alpha, and <-- removes the members and keeps Alpha.
  void groupButtonsApplyTheGroup_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("activeBefore");
    QTest::addColumn<QStringList>("activeAfter");
    // The group holds Gamma then beta.
    QTest::newRow("--> replaces") << "SB_GrLoad" << QStringList({"Alpha"})
                                  << QStringList({"Gamma", "beta"});
    QTest::newRow("++> adds") << "SB_GrAdd" << QStringList({"Alpha"})
                              << QStringList({"Alpha", "Gamma", "beta"});
    QTest::newRow("<-- deactivates")
        << "SB_GrDel" << QStringList({"Alpha", "beta", "Gamma"}) << QStringList({"Alpha"});
  }
  // Besides the active list, each row checks the game files and confirms that no activated mod
  // stays selected, that the typed name remains in the box and that nothing was asked.
  void groupButtonsApplyTheGroup() {
    QFETCH(QString, button);
    QFETCH(QStringList, activeBefore);
    QFETCH(QStringList, activeAfter);
    UiGame g;
    AddThreeMods(g);
    g.WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Gamma\",\"beta\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), activeBefore);
    TypeGroup(w.get(), "Set");
    Click(w.get(), button.toLatin1().constData());

    QCOMPARE(Texts(List(w.get(), "LB_AMods")), activeAfter);
    QCOMPARE(g.GameHas("data/a.txt"), activeAfter.contains("Alpha"));
    QCOMPARE(g.GameHas("data/b.txt"), activeAfter.contains("beta"));
    QVERIFY(SelectedTexts(List(w.get(), "LB_AMods")).isEmpty());
    QCOMPARE(Find<QComboBox>(w.get(), "CB_Groups")->currentText(), QString("Set"));
    QVERIFY(prompts.asked.empty());
  }

  // Alpha and beta both carry the option value 2 in ZEPH SETTINGS, and both game files are
  // changed. The group holds only Alpha, so only Alpha's file is carried back and beta keeps B.
  void groupUpdateCarriesChangesBack() {
    UiGame g;
    AddThreeMods(g);
    g.WriteModsIni(
        "[ZEPH SETTINGS]\r\nAlpha=2\r\nbeta=2\r\n\r\n[ZEPH GROUPS]\r\nSet=\"Alpha\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Alpha", "beta"});
    g.AddGameFile("data/a.txt", "changed a");
    g.AddGameFile("data/b.txt", "changed b");
    TypeGroup(w.get(), "Set");
    Click(w.get(), "SB_GrUpd");
    QCOMPARE(g.ModText("Alpha", "data/a.txt"), std::string("changed a"));
    QCOMPARE(g.ModText("beta", "data/b.txt"), std::string("B"));
    // The updated member is now the latest activated.
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"beta", "Alpha"}));
  }

  // The key replaces the typed = with -, since = would split key from value in the ini line. The
  // value lists the activated mods quoted and comma separated, while the box keeps the typed
  // spelling and the log names it with the count.
  void saveStoresTheActivatedModsUnderTheTypedName() {
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Gamma", "Alpha"});
    TypeGroup(w.get(), "My=Set");
    Click(w.get(), "SB_GrSave");
    QCOMPARE(g.ModsIniValue("ZEPH GROUPS", "My-Set"), std::string("\"Alpha\",\"Gamma\""));
    QCOMPARE(GroupItems(w.get()), QStringList({"My-Set"}));
    QCOMPARE(Find<QComboBox>(w.get(), "CB_Groups")->currentText(), QString("My=Set"));
    // Cleared first, then one line says what was saved.
    QCOMPARE(LogText(w.get()), QString("Group \"My=Set\" saved with 2 mods."));
  }

  // There is one row per group button. With the name box empty, the button clears the log that the
  // activation had filled and leaves the active list and the settings file as they were.
  void emptyGroupBoxOnlyClearsTheLog_data() {
    QTest::addColumn<QString>("button");
    for (const char* name : {"SB_GrLoad", "SB_GrAdd", "SB_GrDel", "SB_GrUpd", "SB_GrSave"}) {
      QTest::newRow(name) << name;
    }
  }
  void emptyGroupBoxOnlyClearsTheLog() {
    QFETCH(QString, button);
    UiGame g;
    AddThreeMods(g);
    g.WriteModsIni("[ZEPH GROUPS]\r\nSet=\"beta\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Alpha"});
    const std::string ini = g.ModsIni();
    TypeGroup(w.get(), "");
    Click(w.get(), button.toLatin1().constData());
    QCOMPARE(LogText(w.get()), QString());
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Alpha"}));
    QCOMPARE(g.ModsIni(), ini);
  }

  // stored "-" marks a removed key. A selection is stored in list order, top to bottom, whatever
  // order it was picked in. No selection would store an empty group, so the delete warning is
  // asked: OK removes the key and Cancel keeps beta.
  void saveSelected_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("stored");  // "-" for a deleted key
    QTest::addColumn<bool>("asked");
    QTest::newRow("selection, top to bottom")
        << QStringList({"Gamma", "Alpha"}) << false << "\"Alpha\",\"Gamma\"" << false;
    QTest::newRow("no selection, OK deletes") << QStringList() << true << "-" << true;
    QTest::newRow("no selection, Cancel keeps") << QStringList() << false << "\"beta\"" << true;
  }
  void saveSelected() {
    QFETCH(QStringList, selected);
    QFETCH(bool, agree);
    QFETCH(QString, stored);
    QFETCH(bool, asked);
    UiGame g;
    AddThreeMods(g);
    g.WriteModsIni("[ZEPH GROUPS]\r\nMy-Set=\"beta\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Alpha", "beta", "Gamma"});
    TypeGroup(w.get(), "My=Set");
    Select(List(w.get(), "LB_AMods"), selected);
    // The confirm answer is used only in the rows without a selection.
    prompts.confirms = {agree};
    Click(w.get(), "SB_GrSelSave");

    if (stored == "-") {
      QVERIFY(!g.ModsIniHas("ZEPH GROUPS", "My-Set"));
      QVERIFY(GroupItems(w.get()).isEmpty());
    } else {
      QCOMPARE(g.ModsIniValue("ZEPH GROUPS", "My-Set"), stored.toStdString());
      QCOMPARE(GroupItems(w.get()), QStringList({"My-Set"}));
    }
    if (asked) {
      // The question is matched exactly and uses the key's spelling My-Set, not the typed one.
      QCOMPARE(prompts.asked,
               std::vector<std::string>({"stop: Warning: Delete Group \"My-Set\" ?"}));
    } else {
      QVERIFY(prompts.asked.empty());
    }
    // Unlike Save, Save Sel. leaves the earlier activation messages in the log.
    QVERIFY(LogText(w.get()).contains("Activating: Gamma"));  // the log is kept
  }

  // The members the group commands act on: beta stands bare in the value, as a hand edit
  // leaves it, and "-->" would load it, so it is selected too; "Alpha 2" is no member.
  void showSelectsTheMembersInBothLists() {
    UiGame g;
    AddThreeMods(g);
    g.AddMod("Alpha 2", {{"data/d.txt", "D"}});
    g.WriteModsIni("[ZEPH GROUPS]\r\nMy-Set=\"Alpha\",\"Gamma\",beta\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Alpha", "beta"});
    Select(List(w.get(), "LB_DMods"), {"Alpha 2"});
    TypeGroup(w.get(), "My=Set");
    Click(w.get(), "SB_GrShow");
    // The earlier selection of Alpha 2 is dropped. Only members are selected: the activated ones
    // in the activated list and Gamma in the available list.
    QCOMPARE(SelectedTexts(List(w.get(), "LB_AMods")), QStringList({"Alpha", "beta"}));
    QCOMPARE(SelectedTexts(List(w.get(), "LB_DMods")), QStringList({"Gamma"}));

    // The selection is there for the next command.
    Click(w.get(), "SB1");
    // Gamma is activated after Alpha and beta and goes to the end.
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Alpha", "beta", "Gamma"}));
  }

  // An unknown name clears the earlier selection and selects nothing in its place.
  void showWithAnUnknownGroupSelectsNothing() {
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"beta"});
    TypeGroup(w.get(), "Nothing");
    Click(w.get(), "SB_GrShow");
    QVERIFY(SelectedTexts(List(w.get(), "LB_DMods")).isEmpty());
  }
};

KORVANE_UI_TEST_MAIN(GroupsTest)
#include "test_groups.moc"
