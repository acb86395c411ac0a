/*
 * Implements the window-test helpers declared in the header. UiGame builds mod folders under its
 * temporary tree and reads MODS/JSGME.INI back through IniValue, a line-by-line INI reader. The
 * free functions open the main window, look up controls by object name, and read or set list
 * state. Two start-up hooks point Qt at a generated offscreen screen layout and at a per-run
 * settings folder. UseOffscreenScreens must run before QApplication exists and UseTestUserSettings
 * after it, the order the test main macro keeps.
 */
#include "tests/ui/support_ui.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Strips spaces, tabs, CR and LF from both ends; an empty or all-whitespace line gives an empty
// string, which IniValue then skips.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Each char goes through unsigned char before tolower, because a negative char (a byte above 0x7F)
// is not a valid argument to it.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// game and mods copy gameDir and modsDir as the base constructor left them, since the base is
// built before these members.
UiGame::UiGame() : game(gameDir), mods(modsDir) {}

void UiGame::AddMod(const std::string& name, const FileList& files, const std::string& hint) {
  // The folder is made first so that a mod with an empty file list still exists.
  tmp.MakeDir("game/MODS/" + name);
  for (const auto& [rel, content] : files) tmp.Write("game/MODS/" + name + "/" + rel, content);
  if (!hint.empty()) tmp.Write("game/MODS/" + name + "/documentation/info.jsgme", hint);
}

std::string UiGame::ModsIniValue(const std::string& section, const std::string& key) const {
  return IniValue(ModsIni(), section, key);
}

bool UiGame::ModsIniHas(const std::string& section, const std::string& key) const {
  bool found = false;
  // Presence comes from found, so a key set to an empty value counts as present although
  // ModsIniValue returns "" for it.
  IniValue(ModsIni(), section, key, &found);
  return found;
}

// Section and key names match without regard to case, and key and value are trimmed. A line is a
// header only when it both starts with [ and ends with ]. Lines outside the section or without '='
// are ignored. When the key occurs more than once, including in a repeated section, the last one
// wins: "[A]\nk=1\n[A]\nk=2" gives "2".
std::string IniValue(const std::string& text, const std::string& section, const std::string& key,
                     bool* found) {
  std::istringstream in(text);
  std::string line;
  bool inSection = false;
  std::string value;
  bool seen = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      inSection = Lower(line.substr(1, line.size() - 2)) == Lower(section);
      continue;
    }
    const auto eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    if (Lower(Trim(line.substr(0, eq))) == Lower(key)) {
      value = Trim(line.substr(eq + 1));
      seen = true;
    }
  }
  if (found != nullptr) *found = seen;
  return value;
}

std::unique_ptr<T_Zep> OpenWindow(const std::string& game) {
  auto window = std::make_unique<T_Zep>(game);
  // When AppStarted is false the window is returned unshown so a test can still inspect it; a
  // window that never gets exposed only warns.
  if (window->AppStarted()) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("The window was not exposed");
  }
  return window;
}

void Click(QWidget* root, const char* name) {
  QTest::mouseClick(Find<QToolButton>(root, name), Qt::LeftButton);
}

QListWidget* List(QWidget* root, const char* name) { return Find<QListWidget>(root, name); }

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QStringList SelectedTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) texts << list->item(i)->text();
  }
  return texts;
}

void Select(QListWidget* list, const QStringList& names) {
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i) {
    if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
  }
}

QPoint ItemCenter(const QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  // Fatal when no item has exactly this text. The point is in viewport coordinates, which is what
  // the mouse helpers called on list->viewport() expect.
  if (items.isEmpty()) qFatal("No item %s", qPrintable(text));
  return list->visualItemRect(items.first()).center();
}

QString LogText(QWidget* root) { return Find<QPlainTextEdit>(root, "LWin")->toPlainText(); }

void UseOffscreenScreens(const QList<QRect>& screens) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // Any platform other than offscreen is left alone; an unset value or plain offscreen gets the
  // config file.
  if (!platform.isEmpty() && platform != "offscreen") return;
  // Static so that the folder and its screens.json last until the process exits, since the
  // platform reads the file only when QApplication starts.
  static QTemporaryDir folder;
  QJsonArray list;
  int n = 0;
  for (const QRect& screen : screens) {
    // Screens are named Screen1, Screen2 and so on in the given order, each at 96 DPI with a
    // device pixel ratio of 1.
    list.append(QJsonObject{{"name", QStringLiteral("Screen%1").arg(++n)},
                            {"x", screen.x()},
                            {"y", screen.y()},
                            {"width", screen.width()},
                            {"height", screen.height()},
                            {"logicalDpi", 96},
                            {"logicalBaseDpi", 96},
                            {"dpr", 1}});
  }
  const QJsonObject config{{"synchronousWindowSystemEvents", false},
                           {"windowFrameMargins", true},
                           {"screens", list}};
  const QString path = folder.filePath(QStringLiteral("screens.json"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("Cannot write %s", qPrintable(path));
  file.write(QJsonDocument(config).toJson());
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

void UseTestUserSettings() {
  // Static for the same reason as in UseOffscreenScreens. Both formats are redirected, so
  // whichever one the window uses stays out of the user's own settings.
  static QTemporaryDir folder;
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder.path());
  }
}
