// Which game folder the window works on: the argument, the folder it starts in when that
// is a game folder, else the one picked; the game folders opened lately, kept per user;
// the "Game..." menu that opens another game in a window of its own.
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/file_dialog.h"
#include "ui/game_choice.h"
#include "ui/user_settings.h"

namespace {

// Clears every key in the QSettings store for organisation and application Korvane. init calls it
// before each test so that folders remembered in one test do not reach the next.
void ForgetRecentFolders() {
  QSettings(QStringLiteral("Korvane"), QStringLiteral("Korvane")).clear();
}

// Joins rel onto the temporary folder with TempFolder's operator/ and returns the result as a
// QString, so rows can give paths relative to that folder.
QString Folder(const TempFolder& tmp, const std::string& rel) {
  return QString::fromStdString(tmp / rel);
}

}  // namespace

class GameChoiceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }
  void init() { ForgetRecentFolders(); }

  // Only the whole words /U, -u and /update count as switches. A path that merely begins with /u,
  // or an existing top-level folder, is taken as the folder, and when several folders are given
  // the first is kept.
  void argumentsAreSwitchesOrTheFolder_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("folder");
    QTest::newRow("none") << QStringList() << QStringList() << "";
    QTest::newRow("/U") << QStringList({"/U"}) << QStringList({"/U"}) << "";
    QTest::newRow("-u") << QStringList({"-u"}) << QStringList({"-u"}) << "";
    QTest::newRow("/update") << QStringList({"/update"}) << QStringList({"/update"}) << "";
    QTest::newRow("a path beginning with /u is a folder")
        << QStringList({"/usr/games/x"}) << QStringList() << "/usr/games/x";
    QTest::newRow("an existing top folder is a folder")
        << QStringList({"/tmp"}) << QStringList() << "/tmp";
    QTest::newRow("relative folder and a switch")
        << QStringList({"-u", "Games/Skyrim"}) << QStringList({"-u"}) << "Games/Skyrim";
    QTest::newRow("the first folder counts")
        << QStringList({"first", "second"}) << QStringList() << "first";
  }
  // SplitArguments takes the raw strings and returns the switches in their order plus a single
  // folder, which is compared here as a QString.
  void argumentsAreSwitchesOrTheFolder() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, switches);
    QFETCH(QString, folder);
    std::vector<std::string> raw;
    for (const QString& a : args) raw.push_back(a.toStdString());
    const StartArguments start = SplitArguments(raw);
    QStringList got;
    for (const std::string& s : start.switches) got << QString::fromStdString(s);
    QCOMPARE(got, switches);
    QCOMPARE(start.folder, folder);
  }

  void gameFolderIsChosen_data() {
    QTest::addColumn<QString>("argument");   // relative to the start folder
    QTest::addColumn<bool>("startIsGame");   // the start folder has a mods folder
    QTest::addColumn<QString>("picked");     // the picker's answer; "-": no picker expected
    QTest::addColumn<QString>("expected");   // relative to tmp, "" for none
    QTest::addColumn<bool>("error");
    QTest::newRow("argument") << "../other" << false << "-" << "other/" << false;
    QTest::newRow("argument over a game start folder") << "../other" << true << "-" << "other/"
                                                       << false;
    QTest::newRow("argument that is no folder") << "../missing" << false << "-" << "" << true;
    QTest::newRow("start folder is a game folder") << "" << true << "-" << "start/" << false;
    QTest::newRow("picked") << "" << false << "other" << "other/" << false;
    QTest::newRow("picker cancelled") << "" << false << "" << "" << false;
  }
  // The rows fix the order of choice. An argument, resolved against the start folder, wins even
  // when the start folder has MODS; an argument naming no folder gives an empty result and one
  // message mentioning missing. Without an argument, a start folder with MODS is used, otherwise
  // the picker's answer, and a cancelled picker gives an empty result.
  void gameFolderIsChosen() {
    QFETCH(QString, argument);
    QFETCH(bool, startIsGame);
    QFETCH(QString, picked);
    QFETCH(QString, expected);
    QFETCH(bool, error);
    TempFolder tmp;
    tmp.MakeDir("start");
    tmp.MakeDir("other");
    if (startIsGame) tmp.MakeDir("start/MODS");
    // "-": the picker must not open, so the queued answer is still there afterwards.
    GameDialog::SetNextPath(picked == "-"     ? QStringLiteral("not asked")
                            : picked.isEmpty() ? QString()
                                               : Folder(tmp, "other"));
    ScriptedPrompts prompts;
    // The last argument is false here; the next test shows that true returns the start folder
    // without asking.
    const std::string chosen = ChooseGameFolder(argument, tmp / "start/", false);
    QCOMPARE(QString::fromStdString(chosen),
             expected.isEmpty() ? QString() : Folder(tmp, expected.toStdString()));
    QCOMPARE(prompts.asked.size(), size_t(error ? 1 : 0));
    if (error) {
      QVERIFY(prompts.asked[0].find("missing") != std::string::npos);
    }
    if (picked == "-") {
      // The sentinel is still queued, which shows the picker was never consulted during the
      // choice.
      QCOMPARE(GameDialog::Ask(nullptr, {}), QStringLiteral("not asked"));
    }
  }

  // With no argument and a start folder that lacks MODS, the picker opens at the last remembered
  // game folder, and cancelling it leaves the result empty.
  void pickerStartsInTheLastGameAndUnattendedRunsNeverAsk() {
    TempFolder tmp;
    tmp.MakeDir("start");
    tmp.MakeDir("last/MODS");
    UserSettings::RememberGameFolder(Folder(tmp, "last"));
    GameDialog::SetNextPath(QString());
    ScriptedPrompts prompts;
    QCOMPARE(ChooseGameFolder({}, tmp / "start/", false), std::string());
    QCOMPARE(GameDialog::LastStartFolder(), Folder(tmp, "last"));
    // The switch U works on the start folder, as it always did.
    QCOMPARE(ChooseGameFolder({}, tmp / "start/", true), tmp / "start/");
  }

  // Ten folders are remembered, then g9 again with a trailing slash. The list keeps eight, newest
  // first, and treats both spellings of g9 as one entry that moves to the front, so g1 and g2 drop
  // off.
  void recentFoldersAreKeptPerUser() {
    TempFolder tmp;
    for (int i = 1; i <= 10; ++i) tmp.MakeDir("g" + std::to_string(i));
    for (int i = 1; i <= 10; ++i) UserSettings::RememberGameFolder(Folder(tmp, "g" + std::to_string(i)));
    UserSettings::RememberGameFolder(Folder(tmp, "g9/"));  // again, in another spelling
    QStringList expected;
    for (int i : {9, 10, 8, 7, 6, 5, 4, 3}) expected << Folder(tmp, "g" + std::to_string(i));
    QCOMPARE(UserSettings::RecentGameFolders(), expected);
    // A folder that is gone is left out.
    QVERIFY(QDir(Folder(tmp, "g10")).removeRecursively());
    // Index 1 holds g10, the folder just removed from disk.
    expected.removeAt(1);
    QCOMPARE(UserSettings::RecentGameFolders(), expected);
    // Kept where the platform keeps the user's settings (here the test's own folder).
    const QString file = QSettings(QStringLiteral("Korvane"), QStringLiteral("Korvane")).fileName();
    // The settings file must lie outside the temporary game folders and must exist once folders
    // have been remembered.
    QVERIFY2(!file.startsWith(QString::fromStdString(tmp.path())), qPrintable(file));
    QVERIFY(QFile::exists(file));
  }

  // Both folders are remembered, this window's game last. SetGameOpener replaces what opening a
  // folder does with recording it, so each menu command can be checked through the opened list.
  void gameMenuOpensRecentOrPickedFolders() {
    UiGame g;
    TempFolder other;
    other.MakeDir("game/MODS");
    const QString otherGame = Folder(other, "game");
    UserSettings::RememberGameFolder(otherGame);
    UserSettings::RememberGameFolder(QString::fromStdString(g.game));  // this window's game
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QStringList opened;
    w->SetGameOpener([&opened](const QString& folder) { opened << folder; });

    auto* menu = Find<QMenu>(w.get(), "GameMenu");
    // Emitting aboutToShow lets the window fill the menu as it does before showing it, without
    // opening a popup.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList captions;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) captions << action->text();
    }
    // This window's own game is not offered.
    QCOMPARE(captions, QStringList({QDir::toNativeSeparators(otherGame), "Open game folder..."}));
    Find<QAction>(menu, "RecentGame1")->trigger();
    QCOMPARE(opened, QStringList({otherGame}));

    GameDialog::SetNextPath(QStringLiteral("/picked/game"));
    // OpenGame1 asks the picker, which here answers with the queued path.
    Find<QAction>(menu, "OpenGame1")->trigger();
    QCOMPARE(opened.last(), QStringLiteral("/picked/game"));
    GameDialog::SetNextPath(QString());  // Cancel opens nothing
    Find<QAction>(menu, "OpenGame1")->trigger();
    // The count stays at two because the cancelled picker added nothing.
    QCOMPARE(opened.size(), 2);
    QVERIFY(LogText(w.get()).contains("Opening the game folder"));
  }

  void aSecondStartRestoresAMinimisedWindow() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    w->showMinimized();
    // QTRY_VERIFY waits because minimising and restoring take effect through window system events.
    QTRY_VERIFY(w->isMinimized());
    w->BringToFront();
    QTRY_VERIFY(!w->isMinimized());
    QVERIFY(w->isVisible());
  }
};

KORVANE_UI_TEST_MAIN(GameChoiceTest)
#include "test_game_choice.moc"
