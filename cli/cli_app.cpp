#include "cli/cli_app.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>

#include "cli/cli_options.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/suggestions.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_prompts.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "engine/operation_scope.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/log_book.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/prompts.h"
#include "support/start_values.h"

namespace {

bool IsDelim(char c) { return c == PathDelim || c == '/'; }

// --quiet leaves out the log lines, not the errors that could not be thrown (a log file
// or a settings file that could not be written): those still reach standard error, and
// the log file when there is one.
std::ostream* quietErrors = nullptr;

bool ShowLostErrorWhenQuiet(const std::string& line) {
  Complain(*quietErrors, 0, line);
  if (LogProc) LogProc(line);
  return true;
}

class QuietLostErrors {
 public:
  explicit QuietLostErrors(std::ostream& err) {
    quietErrors = &err;
    previous_ = SetLostErrorSink(&ShowLostErrorWhenQuiet);
  }
  ~QuietLostErrors() {
    SetLostErrorSink(previous_);
    quietErrors = nullptr;
  }
  QuietLostErrors(const QuietLostErrors&) = delete;
  QuietLostErrors& operator=(const QuietLostErrors&) = delete;

 private:
  LostErrorSink previous_ = nullptr;
};

// dir made absolute against the current directory, with "." and ".." components folded
// away so that log lines show plain paths.
std::string AbsolutePath(const std::string& dir) {
  std::string full = dir;
  if (ExtractFileDrive(dir).empty()) full = IncludeTrailingPathDelimiter(Os().CurrentDir()) + dir;
  std::string drive = ExtractFileDrive(full);
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t i = drive.size(); i < full.size(); ++i) {
    if (IsDelim(full[i])) {
      flush();
    } else {
      part += full[i];
    }
  }
  flush();
  std::string result = drive;
  if (!result.empty() && !IsDelim(result.back())) result += PathDelim;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += PathDelim;
    result += parts[i];
  }
  return result;
}

// Restores the unit-level state that a run changes, so that the next in-process run
// starts afresh.
class RunScope {
 public:
  RunScope() {
    if (LogBook == nullptr) {
      StartSupport();
      startedSupport_ = true;
    }
    DocFolder.clear();
    ModsIniFile.clear();
  }
  ~RunScope() {
    LogProc = nullptr;
    if (LogBook != nullptr) LogBook->Close();
    if (startedSupport_) FinishSupport();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  bool startedSupport_ = false;
};

// Binds handler to the game folder; with --mods, creates a missing mods folder as the
// window does with the name typed at its start-up prompt. Exit::Done when bound.
int BindEngine(const CliOptions& options, TModsHandler& handler, std::ostream& err) {
  std::string game = IncludeTrailingPathDelimiter(
      AbsolutePath(options.gameDir.empty() ? Os().CurrentDir() : options.gameDir));
  const std::string gameName = ExcludeTrailingPathDelimiter(game);
  if (!DirectoryExists(gameName)) {
    return Complain(err, Exit::BadInput,
                    "the game folder \"" + gameName + "\" " +
                        (PathExists(gameName) ? "is not a folder" : "does not exist"));
  }
  if (handler.Init(game, "") >= 0) return Exit::Done;
  if (!options.modsName) {
    return Complain(err, Exit::BadInput,
                    "the mods folder \"" + ExcludeTrailingPathDelimiter(handler.SourceRoot) +
                        "\" does not exist (--mods NAME creates one)");
  }
  std::string error;
  const std::string name = CheckFolderName(*options.modsName, error);
  if (name.empty()) return Complain(err, Exit::BadInput, "--mods: " + error);
  if (CreateModsFolder(handler, game, name, error) >= 0) return Exit::Done;
  return Complain(err, Exit::BadInput, error);
}

int UnknownCommand(std::ostream& err, const std::string& name) {
  const std::string guess = DidYouMean(name, CommandNames());
  return Complain(err, Exit::BadInput,
                  "unknown command \"" + name + "\"" +
                      (guess.empty() ? " (korvane-cli --help for usage)" : guess));
}

int RunCommand(const CliOptions& options, CommandFn command, std::ostream& out, std::ostream& err,
               std::istream& in, bool stdinIsTerminal) {
  // What recovery logs before the command runs; declared before RunScope, whose end
  // clears the log sink that writes here.
  std::vector<std::string> recovery;
  bool recovering = true;
  AnswerMode mode = options.answer.value_or(stdinIsTerminal ? AnswerMode::Ask : AnswerMode::No);
  TerminalPrompts prompts(out, err, in, mode, !options.answer && !stdinIsTerminal);
  ScopedPrompts promptsScope(prompts);
  RunScope runScope;
  // Before the handler, whose settings file may fail to be written as it goes.
  std::optional<QuietLostErrors> quietErrorsShown;
  if (options.quiet) quietErrorsShown.emplace(err);
  TModsHandler handler;

  int status = BindEngine(options, handler, err);
  if (status != Exit::Done) return status;

  if (!options.logFile.empty()) LogBook->Open(AbsolutePath(options.logFile));
  const bool quiet = options.quiet;
  const bool toFile = !options.logFile.empty();
  // With --json the standard output holds the JSON value alone; the log goes beside it.
  const bool json = std::find(options.commandFlags.begin(), options.commandFlags.end(), "--json") !=
                    options.commandFlags.end();
  std::ostream& logStream = json ? err : out;
  LogProc = [&logStream, &recovery, &recovering, quiet, toFile](const std::string& line) {
    if (recovering && line.rfind("Recovering:", 0) == 0) recovery.push_back(line);
    if (!quiet) logStream << line << '\n';
    if (toFile) LogBook->WriteLog(line);
  };

  // One command at a time per mods folder; what an interrupted run left is finished or
  // undone before anything else.
  OperationScope operation(handler);
  if (!operation.held()) return Complain(err, Exit::Refused, operation.error());
  recovering = false;

  TerminalProgress progress(err, !quiet && StderrIsTerminal());
  ScopedProgress progressScope(progress);
  CliContext ctx{options, out, err, handler, prompts, recovery};
  status = command(ctx, options.args);
  operation.Finish();
  out.flush();
  return status;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::istream& in, bool stdinIsTerminal) {
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, options, error)) {
    return Complain(err, Exit::BadInput, error + " (korvane-cli --help for usage)");
  }
  // Help needs no game folder: "help [COMMAND]", "--help", "COMMAND --help".
  const bool helpCommand = options.command == "help";
  if (helpCommand && !options.commandFlags.empty()) {
    return Complain(err, Exit::BadInput,
                    options.commandFlags.front() + " is not an option of help");
  }
  if (helpCommand && options.args.size() > 2) {
    return Complain(err, Exit::BadInput, "usage: korvane-cli help [COMMAND]");
  }
  if (options.help || helpCommand) {
    const std::string topic =
        helpCommand ? (options.args.empty() ? "" : options.args[0]) : options.command;
    if (topic.empty()) {
      out << CliUsage();
      return Exit::Done;
    }
    std::string text;
    if (!CommandHelpText(topic, text)) return UnknownCommand(err, topic);
    out << text;
    return Exit::Done;
  }
  if (options.version) {
    out << "korvane-cli " << KORVANE_VERSION << '\n';
    return Exit::Done;
  }
  if (options.command.empty()) {
    err << CliUsage();
    return Exit::BadInput;
  }
  CommandFn command = FindCommand(options.command);
  if (command == nullptr) return UnknownCommand(err, options.command);
  for (const std::string& flag : options.commandFlags) {
    if (!CommandTakesFlag(options.command, flag)) {
      return Complain(err, Exit::BadInput, flag + " is not an option of " + options.command);
    }
  }
  try {
    return RunCommand(options, command, out, err, in, stdinIsTerminal);
  } catch (const EFileError& e) {
    out.flush();
    return Complain(err, Exit::Failed, e.what());
  } catch (const std::exception& e) {
    out.flush();
    return Complain(err, Exit::Failed, e.what());
  }
}

int RunCli(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunCli(args, std::cout, std::cerr, std::cin, StdinIsTerminal());
}
