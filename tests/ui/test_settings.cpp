// The window settings in section "ZEPH OPTIONS" of the mods folder's JSGME.INI: the
// design defaults, what is written at the end, and how stored values are applied.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/log_book.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// The callers' lines already end in CRLF, so the extra CRLF here leaves a blank line that closes
// the section.
std::string Options(const std::string& lines) { return "[ZEPH OPTIONS]\r\n" + lines + "\r\n"; }

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void firstRunUsesTheDesignValuesAndWritesAllKeys() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // The design size, centred on the screen's available area (1280x800 in these tests).
    QCOMPARE(w->size(), QSize(918, 603));
    // The window's outer frame, not its client area, is the rectangle that is centred.
    QCOMPARE(w->OuterBounds().center(), QRect(0, 0, 1280, 800).center());
    QCOMPARE(w->LowHeight(), 131);
    // The bounds are taken before reset(), because destroying the window is what writes the
    // options read below.
    const QRect outer = w->OuterBounds();
    w.reset();

    const std::string s = "ZEPH OPTIONS";
    // The empty value is checked alongside ModsIniHas, which tells an empty key apart from a
    // missing one.
    QCOMPARE(g.ModsIniValue(s, "Logfile"), std::string());
    QVERIFY(g.ModsIniHas(s, "Logfile"));
    QCOMPARE(g.ModsIniValue(s, "Log to file"), std::string("0"));
    QCOMPARE(g.ModsIniValue(s, "Win Top"), std::to_string(outer.top()));
    QCOMPARE(g.ModsIniValue(s, "Win Left"), std::to_string(outer.left()));
    QCOMPARE(g.ModsIniValue(s, "Win Width"), std::to_string(outer.width()));
    QCOMPARE(g.ModsIniValue(s, "Win Height"), std::to_string(outer.height()));
    QCOMPARE(g.ModsIniValue(s, "Win Split"), std::string("131"));
    QVERIFY(g.ModsIniHas(s, "Last Group"));
  }

  void storedBoundsAreApplied_data() {
    QTest::addColumn<QString>("stored");
    // Each -1 field of the expected rectangle is skipped in the check.
    QTest::addColumn<QRect>("outer");  // -1: not checked
    QTest::addColumn<int>("panel");
    QTest::newRow("bounds") << "Win Top=10\r\nWin Left=20\r\nWin Width=1000\r\nWin Height=700\r\n"
                            << QRect(20, 10, 1000, 700) << 131;
    // A stored 300x200 is raised to 640x420, and in that smaller window the panel opens at 65
    // instead of 131.
    QTest::newRow("below the minimum size") << "Win Width=300\r\nWin Height=200\r\n"
                                            << QRect(-1, -1, 640, 420) << 65;
    // A split of 500 in a window 600 high is brought down to 220.
    QTest::newRow("split above the maximum") << "Win Height=600\r\nWin Split=500\r\n"
                                             << QRect(-1, -1, -1, 600) << 220;
    // An open panel shows a few lines: a smaller stored height (an older version stored
    // the one a small window left it) opens to 65.
    QTest::newRow("split 30 opens to 65") << "Win Split=30\r\n" << QRect(-1, -1, -1, -1) << 65;
    // 2 is kept as the collapsed panel. A stored 0, below that minimum, also opens collapsed at 2.
    QTest::newRow("collapsed") << "Win Split=2\r\n" << QRect(-1, -1, -1, -1) << 2;
    QTest::newRow("below the panel minimum") << "Win Split=0\r\n" << QRect(-1, -1, -1, -1) << 2;
    // Brought into view on the screen (test_placement.cpp has the rule's cases).
    QTest::newRow("off the screen") << "Win Left=-5000\r\nWin Top=243\r\n"
                                    << QRect(0, -1, -1, -1) << 131;
    // Values that are not numbers are ignored, so the defaults stand and the panel opens at 131.
    QTest::newRow("not a number") << "Win Width=wide\r\nWin Split=x\r\n"
                                  << QRect(-1, -1, -1, -1) << 131;
  }
  void storedBoundsAreApplied() {
    QFETCH(QString, stored);
    QFETCH(QRect, outer);
    QFETCH(int, panel);
    UiGame g;
    g.WriteModsIni(Options(stored.toStdString()));
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    const QRect bounds = w->OuterBounds();
    // A platform may nudge a window that lies off the screen by its frame width.
    const int nudge = w->frameGeometry().width() - w->width();
    if (outer.x() != -1)
      QVERIFY2(qAbs(bounds.left() - outer.x()) <= nudge,
               qPrintable(QString::number(bounds.left())));
    if (outer.y() != -1)
      QVERIFY2(qAbs(bounds.top() - outer.y()) <= nudge, qPrintable(QString::number(bounds.top())));
    if (outer.width() != -1) QCOMPARE(bounds.width(), outer.width());
    if (outer.height() != -1) QCOMPARE(bounds.height(), outer.height());
    QCOMPARE(w->LowHeight(), panel);
    // The panel widget's real height is compared too, so the stored value must reach the layout
    // and not only the accessor.
    QCOMPARE(Find<QWidget>(w.get(), "P_Low")->height(), panel);
  }

  void logFileAndGroupAreRestored() {
    UiGame g;
    const std::string logFile = g.tmp / "restored.log";
    // Logging is stored as off, and the group named does not exist among the stored groups.
    g.WriteModsIni(Options("Logfile=" + logFile + "\r\nLog to file=0\r\nLast Group=Gone\r\n"));
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QCOMPARE(Find<QLineEdit>(w.get(), "LWFile")->text(), QString::fromStdString(logFile));
    QVERIFY(!Find<QCheckBox>(w.get(), "Ck_FLog")->isChecked());
    // The log book holds the name at once, but writes nothing while logging is off.
    QCOMPARE(LogBook->LoggFile, logFile);
    w->Log("a line");
    // With logging off, Log creates no file even though the log book already holds the name.
    QVERIFY(!g.tmp.Exists("restored.log"));
    // The missing group still appears as the combo box's text.
    QCOMPARE(Find<QComboBox>(w.get(), "CB_Groups")->currentText(), QString("Gone"));
  }

  void changedSettingsSurviveTheNextStart() {
    UiGame g;
    const std::string logFile = g.tmp / "kept.log";
    {
      ScriptedPrompts prompts;
      auto w = OpenWindow(g.game);
      w->move(30, 40);
      // The inner size is set so that the outer frame comes out at 800x560. processEvents lets the
      // move and resize settle before the window closes and writes its bounds.
      const QSize frame = w->frameGeometry().size() - w->size();
      w->resize(800 - frame.width(), 560 - frame.height());
      QCoreApplication::processEvents();
      w->SetLowHeight(90);
      Find<QLineEdit>(w.get(), "LWFile")->setText(QString::fromStdString(logFile));
      Find<QCheckBox>(w.get(), "Ck_FLog")->setChecked(true);
      Find<QComboBox>(w.get(), "CB_Groups")->setEditText("My Group");
    }
    // This is read after the first window is destroyed at the end of its scope and before the
    // second one opens.
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Log to file"), std::string("1"));
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QCOMPARE(w->OuterBounds(), QRect(30, 40, 800, 560));
    QCOMPARE(w->LowHeight(), 90);
    QCOMPARE(Find<QLineEdit>(w.get(), "LWFile")->text(), QString::fromStdString(logFile));
    QVERIFY(Find<QCheckBox>(w.get(), "Ck_FLog")->isChecked());
    QCOMPARE(Find<QComboBox>(w.get(), "CB_Groups")->currentText(), QString("My Group"));
  }

  // Keys the window does not manage must survive when it rewrites its own keys in the same
  // section.
  void otherOptionsInTheSectionAreKept() {
    UiGame g;
    g.WriteModsIni(Options("Backup Mask=*.old\r\nDefault Flags=3\r\n"));
    {
      ScriptedPrompts prompts;
      auto w = OpenWindow(g.game);
    }
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Backup Mask"), std::string("*.old"));
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Default Flags"), std::string("3"));
  }
};

KORVANE_UI_TEST_MAIN(SettingsTest)
#include "test_settings.moc"
