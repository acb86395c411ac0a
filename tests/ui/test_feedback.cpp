// Every command says what it did, or why it did nothing, in the log panel; "Save" asks
// before it would delete a group.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <algorithm>
#include <cerrno>

#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "fixtures/scripted_prompts.h"
#include "support/os.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Selects the given names in the available list LB_DMods and presses SB1, the button that
// activates the selection; any confirm a conflict needs must be queued before this call.
void Activate(T_Zep* w, const QStringList& names) {
  Select(List(w, "LB_DMods"), names);
  Click(w, "SB1");
}

}  // namespace

// Each slot builds its own UiGame and window and keeps a ScriptedPrompts object in scope, so
// dialogs are answered from its queues and their texts are recorded in its asked list.
class FeedbackTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  // Commands that used to end without a word.
  void silentCommandsSayWhy_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::newRow("update without options")
        << "update"
        << "Plain has no update options set: nothing was carried back into it.";
    QTest::newRow("missing group") << "load missing"
                                   << "There is no group \"Nowhere\".";
    QTest::newRow("declined conflict") << "declined"
                                       << "Clash was not activated.";
    QTest::newRow("stacking refusal")
        << "refused"
        << "Plain was not deactivated: the mods activated over its files go first.";
    QTest::newRow("rename") << "rename"
                            << "Renamed \"Spare\" to \"Spare 2\".";
    QTest::newRow("nothing selected to activate")
        << "activate none"
        << "No available mod is selected: nothing to activate.";
    QTest::newRow("nothing selected to update")
        << "update none"
        << "No activated mod is selected: nothing to update.";
    QTest::newRow("update options") << "options"
                                    << "Update options of \"Plain\" saved.";
  }
  // Plain and Clash both supply data/a.txt, so activating Clash after Plain raises the conflict
  // question that the declined and refused rows answer. Plain is activated in every row, so
  // update, refusal and options have an activated mod to act on.
  void silentCommandsSayWhy() {
    QFETCH(QString, command);
    QFETCH(QString, line);
    UiGame g;
    g.AddMod("Plain", {{"data/a.txt", "P"}});
    g.AddMod("Clash", {{"data/a.txt", "C"}});
    g.AddMod("Spare", {{"data/s.txt", "S"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Plain"});
    if (command == "update") {
      Select(List(w.get(), "LB_AMods"), {"Plain"});
      Click(w.get(), "SB4");
    } else if (command == "load missing") {
      Find<QComboBox>(w.get(), "CB_Groups")->setEditText("Nowhere");
      Click(w.get(), "SB_GrLoad");
    } else if (command == "declined") {
      // One false confirm declines the conflict over data/a.txt, so Clash stays in the available
      // list.
      prompts.confirms = {false};
      Activate(w.get(), {"Clash"});
    } else if (command == "refused") {
      // Here the conflict is accepted, so Clash is activated over Plain's file, and Plain can no
      // longer be deactivated ahead of it.
      prompts.confirms = {true};
      Activate(w.get(), {"Clash"});
      Select(List(w.get(), "LB_AMods"), {"Plain"});
      Click(w.get(), "SB2");
    } else if (command == "rename") {
      Select(List(w.get(), "LB_DMods"), {"Spare"});
      // Both the selection and the current row point at Spare before the menu action runs; the
      // queued input answers the name prompt.
      List(w.get(), "LB_DMods")->setCurrentRow(Texts(List(w.get(), "LB_DMods")).indexOf("Spare"));
      prompts.inputs = {"Spare 2"};
      Find<QAction>(w.get(), "RenameMod1")->trigger();
    } else if (command == "activate none") {
      Select(List(w.get(), "LB_DMods"), {});
      Click(w.get(), "SB1");
    } else if (command == "update none") {
      Select(List(w.get(), "LB_AMods"), {});
      Click(w.get(), "SB4");
    } else if (command == "options") {
      // From the activated list's menu, answered Ok with "Update Newer Files".
      QListWidget* active = List(w.get(), "LB_AMods");
      QTest::mouseClick(active->viewport(), Qt::RightButton, {}, ItemCenter(active, "Plain"));
      // The right click makes Plain the menu's mod; the menu is closed again and its Options1
      // action is triggered directly.
      Find<QMenu>(w.get(), "PopupMenu1")->hide();
      prompts.optionResults = {ModFlag::DialogOk | 1};
      Find<QAction>(w.get(), "Options1")->trigger();
    }
    // Splitting on newlines requires the whole line, not a fragment of one; on failure the full
    // log is printed.
    QVERIFY2(LogText(w.get()).split('\n').contains(line), qPrintable(LogText(w.get())));
  }

  // With nothing activated, Save on an existing group would store it empty, which the window
  // treats as deleting the group, so it asks first. The declined answer keeps the stored value and
  // the accepted one removes the key.
  void saveWithNoActiveModAsksBeforeDeletingTheGroup() {
    UiGame g;
    g.AddMod("Plain", {{"data/a.txt", "P"}});
    g.WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Plain\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Find<QComboBox>(w.get(), "CB_Groups")->setEditText("Set");
    prompts.confirms = {false};
    Click(w.get(), "SB_GrSave");
    QCOMPARE(g.ModsIniValue("ZEPH GROUPS", "Set"), std::string("\"Plain\""));
    QVERIFY(prompts.asked.back().find("Delete Group \"Set\"") != std::string::npos);
    prompts.confirms = {true};
    Click(w.get(), "SB_GrSave");
    QVERIFY(!g.ModsIniHas("ZEPH GROUPS", "Set"));
    // The log is compared whole, so after the second Save it holds this line and nothing else.
    QCOMPARE(LogText(w.get()), QString("Group \"Set\" deleted."));
  }

  // The typed "plain" differs from the existing "Plain" only in case and is still reported as
  // existing.
  void creatingAnExistingModSaysSo() {
    UiGame g;
    g.AddMod("Plain", {{"data/a.txt", "P"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    prompts.inputs = {"plain"};
    Click(w.get(), "SB_NewMod");
    QVERIFY(prompts.asked.back().find("already exists") != std::string::npos);
  }

  // A name the engine refuses gets the engine's reason, the one korvane-cli prints.
  void badModNameGetsTheEnginesReason_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("forbidden character") << "a:b";
    QTest::newRow("device name") << "CON.txt";
    QTest::newRow("trailing dot") << "name.";
  }
  // CheckFolderName must first refuse the row's name by returning an empty result and filling why.
  // The window must then show exactly "error: " followed by that reason, and no mod may appear in
  // the available list.
  void badModNameGetsTheEnginesReason() {
    QFETCH(QString, typed);
    std::string why;
    QVERIFY(CheckFolderName(typed.toStdString(), why).empty());
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    prompts.inputs = {typed.toStdString()};
    Click(w.get(), "SB_NewMod");
    QVERIFY(std::find(prompts.asked.begin(), prompts.asked.end(), "error: " + why) !=
            prompts.asked.end());
    QVERIFY(Texts(List(w.get(), "LB_DMods")).isEmpty());
  }

  // A group name the settings file could not read back is refused by Save and Save Sel.
  // with the engine's reason, the one korvane-cli gives, and nothing is stored.
  void badGroupNameGetsTheEnginesReason_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::newRow("blank at the end") << "Set "
                                      << "SB_GrSave";
    QTest::newRow("blank first") << " Set"
                                 << "SB_GrSelSave";
    QTest::newRow("comment") << ";Set"
                             << "SB_GrSave";
  }
  // GroupNameProblem gives a non-empty reason for each row. Plain is activated and selected, so
  // Save and Save Sel. both have a mod to store and only the name can stop them. The settings file
  // must stay byte for byte as before, and no question, not even the delete warning, may be asked.
  void badGroupNameGetsTheEnginesReason() {
    QFETCH(QString, typed);
    QFETCH(QString, button);
    const std::string why = GroupNameProblem(typed.toStdString());
    QVERIFY(!why.empty());
    UiGame g;
    g.AddMod("Plain", {{"data/a.txt", "P"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Activate(w.get(), {"Plain"});
    Select(List(w.get(), "LB_AMods"), {"Plain"});
    const std::string before = g.ModsIni();
    Find<QComboBox>(w.get(), "CB_Groups")->setEditText(typed);
    Click(w.get(), button.toLatin1().constData());
    QVERIFY2(LogText(w.get()).endsWith(QString::fromStdString(why + ".")),
             qPrintable(LogText(w.get())));
    QCOMPARE(g.ModsIni(), before);
    QVERIFY(prompts.asked.empty());
  }

  // A file error the window shows ends with the operating system's own words for it.
  void fileErrorsNameTheSystemsReason_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("code");
    QTest::newRow("log file in a missing folder") << "missing folder" << ENOENT;
    QTest::newRow("a game file where the mod needs a folder") << "file for folder" << ENOTDIR;
  }
  // There are two ways to make a file operation fail. One logs to a file in a folder that does not
  // exist (ENOENT). The other puts a plain file named data in the game where the mod's data/a.txt
  // needs a folder (ENOTDIR).
  void fileErrorsNameTheSystemsReason() {
    QFETCH(QString, cause);
    QFETCH(int, code);
    UiGame g;
    g.AddMod("Plain", {{"data/a.txt", "P"}});
    if (cause == "file for folder") g.AddGameFile("data", "a file");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    if (cause == "missing folder") {
      Find<QLineEdit>(w.get(), "LWFile")->setText(QString::fromStdString(g.game + "missing/k.log"));
      Find<QCheckBox>(w.get(), "Ck_FLog")->setChecked(true);
    }
    Activate(w.get(), {"Plain"});
    // OsError{code}.Message() supplies the system's text for the code. It is looked for at the end
    // of any log line or any prompt, with or without a closing full stop.
    const QString reason = QString::fromStdString(OsError{code}.Message());
    QStringList shown = LogText(w.get()).split('\n');
    for (const std::string& asked : prompts.asked) shown << QString::fromStdString(asked);
    const bool named = std::any_of(shown.begin(), shown.end(), [&](const QString& line) {
      return line.endsWith(reason) || line.endsWith(reason + ".");
    });
    QVERIFY2(named, qPrintable(shown.join('\n')));
    // The game's own file named data must come through the failed activation with its text
    // unchanged.
    if (cause == "file for folder") QCOMPARE(g.GameText("data"), std::string("a file"));
  }
};

KORVANE_UI_TEST_MAIN(FeedbackTest)
#include "test_feedback.moc"
