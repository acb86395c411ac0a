// Shared set-up of the window tests: a game folder with its mods folder in a temporary
// directory, the real window opened on it, and helpers that find controls by name and
// drive them the way a user does.
#pragma once

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/game_folder.h"
#include "ui/main_window.h"

using FileList = std::vector<std::pair<std::string, std::string>>;

class UiGame : public GameFolder {
 public:
  UiGame();  // tmp/game/ with an empty MODS/

  // A mod folder with files (paths relative to the mod, "/" delimiters) and, when hint
  // is not empty, a description in documentation/info.jsgme.
  void AddMod(const std::string& name, const FileList& files, const std::string& hint = "");

  // MODS/JSGME.INI as raw text, and one value read from it ("" when missing).
  std::string ModsIni() const { return ModsIniText(); }
  std::string ModsIniValue(const std::string& section, const std::string& key) const;
  bool ModsIniHas(const std::string& section, const std::string& key) const;

  std::string game;  // gameDir
  std::string mods;  // modsDir
};

// The value of key in section of an INI text; found is false when it is missing.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key,
                     bool* found = nullptr);

// Opens the window on the game folder and waits until it is on screen.
std::unique_ptr<T_Zep> OpenWindow(const std::string& game);

// A control of the window by its name; the test stops when there is none.
template <class T>
T* Find(QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) qFatal("No control named %s", name);
  return found;
}

void Click(QWidget* root, const char* name);
QListWidget* List(QWidget* root, const char* name);
QStringList Texts(const QListWidget* list);
QStringList SelectedTexts(const QListWidget* list);
// Selects exactly the named items.
void Select(QListWidget* list, const QStringList& names);
QPoint ItemCenter(const QListWidget* list, const QString& text);
QString LogText(QWidget* root);

// The offscreen platform with the given screens (x, y, width, height each, the first the
// primary one), unless another platform was chosen. Before the application is made.
void UseOffscreenScreens(const QList<QRect>& screens);
// The per-user settings (recent game folders, ...) in a temporary folder of this test
// run, never in the user's own. After the application is made.
void UseTestUserSettings();

// Runs the tests of Class on one offscreen screen of 1280x800 unless another platform was
// chosen.
#define KORVANE_UI_TEST_MAIN(Class)                 \
  int main(int argc, char** argv) {                 \
    UseOffscreenScreens({QRect(0, 0, 1280, 800)}); \
    QApplication app(argc, argv);                   \
    UseTestUserSettings();                          \
    QTEST_SET_MAIN_SOURCE_PATH                      \
    Class test;                                     \
    return QTest::qExec(&test, argc, argv);         \
  }
