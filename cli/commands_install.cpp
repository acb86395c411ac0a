// install: adding a mod from an archive or a folder.
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "engine/mod_import.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/os.h"
#include "support/paths.h"

int CmdInstall(CliContext& ctx, const CommandArgs& args) {
  const std::string usage = "usage: korvane-cli install PATH [--name NAME]";
  std::string path;
  std::optional<std::string> name;
  // --name reaches the command as arguments: "--name NAME" or "--name=NAME".
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--name" || arg.rfind("--name=", 0) == 0) {
      if (name || (arg == "--name" && i + 1 >= args.size())) {
        return Complain(ctx, Exit::BadInput, usage);
      }
      name = arg == "--name" ? args[++i] : arg.substr(7);
    } else if (arg.rfind("--name", 0) == 0) {
      return Complain(ctx, Exit::BadInput, "unknown option " + arg + " (" + usage + ")");
    } else if (path.empty() && !arg.empty()) {
      path = arg;
    } else {
      return Complain(ctx, Exit::BadInput, usage);
    }
  }
  if (path.empty()) return Complain(ctx, Exit::BadInput, usage);

  std::string modName;
  if (name) {
    std::string error;
    modName = CheckFolderName(*name, error);
    if (modName.empty()) return Complain(ctx, Exit::BadInput, "--name: " + error);
  }
  // A relative path is the shell's: from the current directory, not the game folder.
  if (ExtractFileDrive(path).empty()) path = IncludeTrailingPathDelimiter(Os().CurrentDir()) + path;

  // The engine tells its refusals through the error box.
  switch (ImportMod(ctx.handler, path, modName).status) {
    case ImportStatus::Added:
      return Exit::Done;
    case ImportStatus::BadSource:
    case ImportStatus::BadName:
      return Exit::BadInput;
    case ImportStatus::NameTaken:
    case ImportStatus::Refused:
      return Exit::Refused;
  }
  return Exit::Failed;
}
