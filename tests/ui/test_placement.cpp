// Where the window opens: stored bounds come back to the pixel however often the window
// is closed and opened again; bounds no screen can show are brought into view; the first
// start is centred. Two screens side by side: 1280x800, primary, and 1024x768 right of it.
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/window_placement.h"

namespace {

// The two offscreen screens of main: the primary at the origin and the second touching its right
// edge.
const QRect kPrimary(0, 0, 1280, 800);
const QRect kSecond(1280, 0, 1024, 768);

// Wraps key lines into an options section with CRLF line endings.
std::string Options(const std::string& lines) { return "[ZEPH OPTIONS]\r\n" + lines + "\r\n"; }

// Reads the four window keys back from the ini file as one rectangle.
QRect StoredBounds(const UiGame& g) {
  const auto value = [&](const char* key) {
    return QString::fromStdString(g.ModsIniValue("ZEPH OPTIONS", key)).toInt();
  };
  return QRect(value("Win Left"), value("Win Top"), value("Win Width"), value("Win Height"));
}

// setGeometry takes the client area, so the outer rectangle is shrunk by the frame margins
// measured now: left and top move in by the frame's width there, right and bottom move back.
// Events are then processed so the move takes effect.
void PlaceOuter(T_Zep* w, const QRect& outer) {
  const QRect frame = w->frameGeometry();
  const QRect inner = w->geometry();
  w->setGeometry(outer.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                inner.right() - frame.right(), inner.bottom() - frame.bottom()));
  QCoreApplication::processEvents();
}

}  // namespace

class PlacementTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    StartSupport();
    QCOMPARE(QGuiApplication::screens().size(), 2);
  }
  void cleanupTestCase() { FinishSupport(); }

  // Each row gives the screens, the stored outer bounds and where InView puts them; bounds whose
  // title bar lies on a screen are kept, others are moved or cut into view.
  void inViewRule_data() {
    QTest::addColumn<QList<QRect>>("screens");  // the first is the primary one
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("placed");
    const QList<QRect> two{kPrimary, kSecond};
    QTest::newRow("inside: kept") << two << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    QTest::newRow("on the second screen: kept")
        << two << QRect(1400, 100, 800, 600) << QRect(1400, 100, 800, 600);
    QTest::newRow("across both screens: kept")
        << two << QRect(1000, 50, 800, 600) << QRect(1000, 50, 800, 600);
    QTest::newRow("partly off the bottom, title bar on screen: kept")
        << two << QRect(100, 500, 800, 600) << QRect(100, 500, 800, 600);
    // Top -50 is raised to 0.
    QTest::newRow("title bar above the screen")
        << two << QRect(100, -50, 800, 600) << QRect(100, 0, 800, 600);
    // Moved wholly into view: also up, where its bottom would be off the screen.
    QTest::newRow("far left, as an older version could store it")
        << two << QRect(-5000, 243, 920, 628) << QRect(0, 172, 920, 628);
    // Top 900 is below both screens, so the window is raised until its bottom meets 800: 800 - 600
    // = 200.
    QTest::newRow("below every screen") << two << QRect(100, 900, 800, 600)
                                        << QRect(100, 200, 800, 600);
    // Larger than any screen: the bounds are cut to the primary screen.
    QTest::newRow("too large") << two << QRect(0, 0, 3000, 2000) << QRect(0, 0, 1280, 800);
    // Width 1200 exceeds the second screen's 1024, so the left edge moves to 1280 and the width is
    // cut; height 700 fits in 768 and stays.
    QTest::newRow("too large for the second screen")
        << two << QRect(1300, 10, 1200, 700) << QRect(1280, 10, 1024, 700);
    // The right edge 3050 passes the second screen's 2304, so x becomes 2304 - 800 = 1504.
    QTest::newRow("title bar barely on the second screen's edge")
        << two << QRect(2250, 100, 800, 600) << QRect(1504, 100, 800, 600);
    // 1280x800 at 175 % is 731x457 logical pixels: the design window does not fit.
    QTest::newRow("high scaling") << QList<QRect>{QRect(0, 0, 731, 457)} << QRect(180, 86, 920, 628)
                                  << QRect(0, 0, 731, 457);
    // A work area starting at y 30 pushes top 10 down to 30.
    QTest::newRow("screen with a panel at the top")
        << QList<QRect>{QRect(0, 30, 1280, 770)} << QRect(200, 10, 800, 600)
        << QRect(200, 30, 800, 600);
  }
  void inViewRule() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    // The first listed screen serves as the primary.
    QCOMPARE(Placement::InView(stored, screens, screens.first()), placed);
  }

  void firstStartIsCentred_data() {
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("placed");
    // Centred: (1280 - 920) / 2 = 180 and (800 - 628) / 2 = 86.
    QTest::newRow("room enough") << kPrimary << QRect(180, 86, 920, 628);
    // Offsets count from the primary's own origin: 1024 + (1920 - 920) / 2 and (1080 - 628) / 2 =
    // 226.
    QTest::newRow("primary right of another") << QRect(1024, 0, 1920, 1080)
                                              << QRect(1024 + 500, 226, 920, 628);
    // A screen too small for the design size is filled by the window.
    QTest::newRow("high scaling") << QRect(0, 0, 731, 457) << QRect(0, 0, 731, 457);
  }
  void firstStartIsCentred() {
    QFETCH(QRect, primary);
    QFETCH(QRect, placed);
    QCOMPARE(Placement::FirstStart(QSize(920, 628), primary), placed);
  }

  // The real window, on the primary screen of this test.
  void firstStartOfTheWindow() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // On first start the window has its design size, and its outer bounds are centred on the
    // primary screen.
    QCOMPARE(w->size(), QSize(T_Zep::kDesignWidth, T_Zep::kDesignHeight));
    QCOMPARE(w->OuterBounds().center(), kPrimary.center());
    QTRY_COMPARE(w->frameGeometry(), w->OuterBounds());
    const QRect first = w->OuterBounds();
    // Destroying the window writes its outer bounds, which must equal those it opened with.
    w.reset();
    QCOMPARE(StoredBounds(g), first);
  }

  void boundsSurviveRestarts_data() {
    QTest::addColumn<QRect>("outer");
    QTest::newRow("primary screen") << QRect(300, 200, 700, 500);
    QTest::newRow("second screen") << QRect(1400, 40, 900, 700);
    QTest::newRow("odd values") << QRect(13, 27, 641, 421);
  }
  void boundsSurviveRestarts() {
    QFETCH(QRect, outer);
    UiGame g;
    {
      ScriptedPrompts prompts;
      auto w = OpenWindow(g.game);
      // Bounds are given as the outer rectangle; the window closes at the end of the block and
      // stores them.
      PlaceOuter(w.get(), outer);
      QTRY_COMPARE(w->frameGeometry(), outer);
    }
    QCOMPARE(StoredBounds(g), outer);
    // Four more open and close cycles check that the values do not drift by the frame's size.
    for (int run = 1; run <= 4; ++run) {
      ScriptedPrompts prompts;
      auto w = OpenWindow(g.game);
      QTRY_COMPARE(w->frameGeometry(), outer);
      w.reset();
      QCOMPARE(StoredBounds(g), outer);
    }
  }

  // Files written by an older version hold the same keys; what no screen shows is moved.
  void storedBoundsComeIntoView_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("placed");
    // The right edge 1633 spans both screens with the title bar in view, so the bounds are kept.
    QTest::newRow("older version's first start")
        << "Win Top=243\r\nWin Left=711\r\nWin Width=922\r\nWin Height=607\r\n"
        << QRect(711, 243, 922, 607);
    QTest::newRow("title bar above the screen")
        << "Win Top=-300\r\nWin Left=100\r\nWin Width=800\r\nWin Height=600\r\n"
        << QRect(100, 0, 800, 600);
    QTest::newRow("larger than any screen")
        << "Win Top=0\r\nWin Left=0\r\nWin Width=3000\r\nWin Height=2000\r\n" << kPrimary;
    QTest::newRow("left of every screen")
        << "Win Top=100\r\nWin Left=-2000\r\nWin Width=800\r\nWin Height=600\r\n"
        << QRect(0, 100, 800, 600);
  }
  void storedBoundsComeIntoView() {
    QFETCH(QString, stored);
    QFETCH(QRect, placed);
    UiGame g;
    g.WriteModsIni(Options(stored.toStdString()));
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QTRY_COMPARE(w->frameGeometry(), placed);
    w.reset();
    // The corrected bounds, not the stored ones, are what closing writes back.
    QCOMPARE(StoredBounds(g), placed);
  }
};

int main(int argc, char** argv) {
  // The two offscreen screens are set up before the application is built; initTestCase checks that
  // both exist.
  UseOffscreenScreens({kPrimary, kSecond});
  QApplication app(argc, argv);
  UseTestUserSettings();
  QTEST_SET_MAIN_SOURCE_PATH
  PlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_placement.moc"
