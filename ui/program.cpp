#include "ui/program.h"

#include <QApplication>
#include <string>
#include <vector>

#include "support/file_utils.h"
#include "support/prompts.h"
#include "support/start_values.h"
#include "ui/game_choice.h"
#include "ui/main_window.h"
#include "ui/qt_prompts.h"
#include "ui/single_instance.h"
#include "ui/user_settings.h"

namespace {

int RunApplication(int& argc, char** argv) {
  QApplication app(argc, argv);
  // The switches and the game folder are looked for among the arguments left after Qt
  // took its own; the folder is never taken for a switch.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  StartArguments start = SplitArguments(args);
  SetProgramArgs(std::move(start.switches));

  QtPrompts prompts;
  ScopedPrompts scope(prompts);
  const std::string game = ChooseGameFolder(start.folder, StartDir, HasSwitch('U'));
  if (game.empty()) return start.folder.isEmpty() ? 0 : 2;

  SingleInstance instance(SingleInstance::GameKey(QString::fromLatin1(kWindowClassName),
                                                  QString::fromStdString(game)));
  if (instance.RaiseRunning()) return 0;

  T_Zep window(game);
  if (!window.AppStarted()) return 0;
  UserSettings::RememberGameFolder(QString::fromStdString(game));
  instance.Listen([&window] { window.BringToFront(); });
  window.show();
  if (window.BatchRun()) return 0;  // the update ran while the window was shown
  return app.exec();
}

}  // namespace

int RunKorvane(int argc, char** argv) {
  StartSupport();
  const int code = RunApplication(argc, argv);
  FinishSupport();
  return code;
}
