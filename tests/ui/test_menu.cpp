// The pop-up menu of the available list and "Create new": the right click, update
// options, rename, delete and explore, each on a real mods folder.
#include <QMenu>
#include <QtTest>

#include "engine/mods_handler.h"
#include "fixtures/faulty_os.h"
#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Replaces the file-browser call with a record of each path asked for, so Explore Mod can be
// checked without opening anything.
class ExploreRecorder : public FaultyOs {
 public:
  std::vector<std::string> opened;
  void OpenInFileBrowser(const std::string& path) override { opened.push_back(path); }
};

// Mixed-case first letters: the expected lists show the mods in the order Alpha, beta, Gamma.
void AddThreeMods(UiGame& g) {
  g.AddMod("Alpha", {{"data/a.txt", "A"}});
  g.AddMod("beta", {{"data/b.txt", "B"}});
  g.AddMod("Gamma", {{"data/c.txt", "C"}});
}

// Right-clicks the named mod of the available list and closes the menu it opened again.
void RightClick(T_Zep* w, const QString& mod) {
  QListWidget* list = List(w, "LB_DMods");
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, ItemCenter(list, mod));
  auto* menu = Find<QMenu>(w, "PopupMenu1");
  // A menu that did not open is only reported as a warning, not a failure; hiding it leaves the
  // window ready for the action that is triggered next.
  if (!menu->isVisible()) qWarning("The menu did not open");
  menu->hide();
}

// Fires a menu action by its object name, without going through the menu's display.
void Trigger(T_Zep* w, const char* action) { Find<QAction>(w, action)->trigger(); }

}  // namespace

class MenuTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void rightClickSelectsOnlyThatModAndOpensTheMenu() {
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QListWidget* list = List(w.get(), "LB_DMods");
    // All three are selected first, so the checks below show that the right click narrows the
    // selection to the clicked mod and makes it current.
    Select(list, {"Alpha", "beta", "Gamma"});
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, ItemCenter(list, "beta"));
    auto* menu = Find<QMenu>(w.get(), "PopupMenu1");
    QVERIFY(menu->isVisible());
    QCOMPARE(SelectedTexts(list), QStringList({"beta"}));
    QCOMPARE(list->currentItem()->text(), QString("beta"));
    QStringList captions;
    for (QAction* action : menu->actions()) captions << action->text();
    QCOMPARE(captions, QStringList({"Mod Updating", "Rename Mod", "Delete Mod", "Explore Mod",
                                    "Conflicts..."}));
    menu->hide();
  }

  void rightClickBelowTheLastModOpensNoMenu() {
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QListWidget* list = List(w.get(), "LB_DMods");
    Select(list, {"Alpha"});
    // Three pixels above the viewport's bottom lies below the three items, where no mod is hit, so
    // the earlier selection stays.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                      QPoint(20, list->viewport()->height() - 3));
    QVERIFY(!Find<QMenu>(w.get(), "PopupMenu1")->isVisible());
    QCOMPARE(SelectedTexts(list), QStringList({"Alpha"}));
  }

  void modUpdatingStoresConfirmedFlags_data() {
    QTest::addColumn<uint>("answer");
    QTest::addColumn<QString>("stored");  // "-" when no key
    // An Ok answer carries the flags in its low bits above the 0x1000000 marker, as the
    // option-form tests show; 0x12 is stored as decimal 18.
    QTest::newRow("Ok") << 0x1000012u << "18";
    // 2 is the Cancel result, after which no key is written for the mod.
    QTest::newRow("Cancel") << 2u << "-";
  }
  void modUpdatingStoresConfirmedFlags() {
    QFETCH(uint, answer);
    QFETCH(QString, stored);
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    RightClick(w.get(), "beta");
    prompts.optionResults = {answer};
    Trigger(w.get(), "Options1");
    QCOMPARE(prompts.asked.size(), size_t{1});
    // The prompt starts with the current flags, 0 because no key is stored for beta yet.
    QVERIFY2(prompts.asked[0].rfind("options: 0 ", 0) == 0, prompts.asked[0].c_str());
    if (stored == "-") {
      QVERIFY(!g.ModsIniHas("ZEPH SETTINGS", "beta"));
    } else {
      QCOMPARE(g.ModsIniValue("ZEPH SETTINGS", "beta"), stored.toStdString());
    }
  }

  void renameMod_data() {
    QTest::addColumn<QString>("answer");  // "" for Cancel
    QTest::addColumn<QStringList>("mods");
    QTest::newRow("new name") << "beta 2" << QStringList({"Alpha", "beta 2", "Gamma"});
    QTest::newRow("same name does nothing") << "beta" << QStringList({"Alpha", "beta", "Gamma"});
    // Passed on, and refused by the engine: the folder exists under the other case.
    QTest::newRow("other case only") << "BETA" << QStringList({"Alpha", "beta", "Gamma"});
    QTest::newRow("cancel") << "" << QStringList({"Alpha", "beta", "Gamma"});
  }
  void renameMod() {
    QFETCH(QString, answer);
    QFETCH(QStringList, mods);
    UiGame g;
    AddThreeMods(g);
    // beta belongs to a group, so a rename must also rewrite the group entry.
    g.WriteModsIni("[ZEPH GROUPS]\r\nSet=\"beta\",\"Gamma\"\r\n\r\n");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    RightClick(w.get(), "beta");
    // Leaving the inputs empty stands for Cancel.
    if (!answer.isEmpty()) prompts.inputs = {answer.toStdString()};
    Trigger(w.get(), "RenameMod1");

    QCOMPARE(prompts.asked.front(),
             std::string("input: Change Mod Name: New name for \"beta\": beta"));
    QCOMPARE(Texts(List(w.get(), "LB_DMods")), mods);
    const bool renamed = answer == "beta 2";
    QCOMPARE(g.ModHas("beta 2", "data/b.txt"), renamed);
    QCOMPARE(g.ModHas("beta", "data/b.txt"), !renamed);
    // The group entry follows a real rename; otherwise it stays as written.
    QCOMPARE(g.ModsIniValue("ZEPH GROUPS", "Set"),
             std::string(renamed ? "\"beta 2\",\"Gamma\"" : "\"beta\",\"Gamma\""));
  }

  void deleteMod_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void deleteMod() {
    QFETCH(bool, agree);
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    RightClick(w.get(), "Gamma");
    // One scripted confirm answers the single warning asked below.
    prompts.confirms = {agree};
    Trigger(w.get(), "DeleteMod1");
    QCOMPARE(prompts.asked,
             std::vector<std::string>({"stop: Warning. Are you SURE?: Delete Mod \"Gamma\" ???"}));
    QCOMPARE(g.ModHas("Gamma", "data/c.txt"), !agree);
    QCOMPARE(Texts(List(w.get(), "LB_DMods")).contains("Gamma"), !agree);
    // A confirmed delete removes the folder with its file and the list item, and logs each file
    // deletion.
    if (agree) QVERIFY(LogText(w.get()).contains("File Delete: "));
  }

  void exploreModOpensItsFolder() {
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    RightClick(w.get(), "Alpha");
    ExploreRecorder os;
    // The recorder is put in place through ScopedOs before the action runs.
    ScopedOs scope(os);
    Trigger(w.get(), "ExploreMod1");
    // The path opened is the handler's source root with the mod name appended directly.
    QCOMPARE(os.opened, std::vector<std::string>({w->Handler().SourceRoot + "Alpha"}));
  }

  void createNewMakesAnEmptyModFolder_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("created");  // "" when none
    // Surrounding spaces are trimmed from the answer before the folder is made.
    QTest::newRow("name") << QStringList({"  Fresh Mod "}) << "Fresh Mod";
    // A name with a colon is refused and the question asked again, so the second answer is used.
    QTest::newRow("invalid name asked again") << QStringList({"a:b", "Fixed"}) << "Fixed";
    QTest::newRow("cancel") << QStringList() << "";
    // An existing folder is accepted: it stays listed, no creation is logged, and its files are
    // kept.
    QTest::newRow("existing folder") << QStringList({"Alpha"}) << "Alpha";
  }
  void createNewMakesAnEmptyModFolder() {
    QFETCH(QStringList, answers);
    QFETCH(QString, created);
    UiGame g;
    AddThreeMods(g);
    ScriptedPrompts prompts;
    // Inputs are queued before the window opens, and the scripted prompts hand them out in order
    // to each question asked.
    for (const QString& a : answers) prompts.inputs.push_back(a.toStdString());
    auto w = OpenWindow(g.game);
    Click(w.get(), "SB_NewMod");
    QCOMPARE(prompts.asked.front(),
             std::string("input: Create new mod directory: New name for mod: : "));
    if (created.isEmpty()) {
      QCOMPARE(Texts(List(w.get(), "LB_DMods")), QStringList({"Alpha", "beta", "Gamma"}));
      // With no input the list is unchanged and nothing more is checked.
      return;
    }
    QVERIFY(g.tmp.IsDir("game/MODS/" + created.toStdString()));
    QVERIFY(Texts(List(w.get(), "LB_DMods")).contains(created));
    const bool existed = created == "Alpha";
    QCOMPARE(LogText(w.get()).contains("Dir Create: "), !existed);
    QCOMPARE(g.ModHas("Alpha", "data/a.txt"), true);
  }
};

KORVANE_UI_TEST_MAIN(MenuTest)
#include "test_menu.moc"
