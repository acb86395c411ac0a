#include "ui/program.h"

#include <QApplication>
#include <string>
#include <vector>

#include "support/file_utils.h"
#include "support/prompts.h"
#include "support/start_values.h"
#include "ui/main_window.h"
#include "ui/qt_prompts.h"
#include "ui/single_instance.h"

namespace {

int RunApplication(int& argc, char** argv) {
  QApplication app(argc, argv);
  // The switch is looked for among the arguments left after Qt took its own.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetProgramArgs(std::move(args));

  SingleInstance instance(QString::fromLatin1(kWindowClassName));
  if (instance.RaiseRunning()) return 0;

  QtPrompts prompts;
  ScopedPrompts scope(prompts);
  T_Zep window;
  if (!window.AppStarted()) return 0;
  instance.Listen([&window] {
    window.show();
    window.raise();
    window.activateWindow();
  });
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
