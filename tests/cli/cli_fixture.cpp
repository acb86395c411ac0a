/*
 * Helpers for the command-line tests. Run calls RunCli in-process on string streams with the game
 * copy's path in front of the arguments. RunProgram builds one shell line (change into the folder,
 * the quoted program and arguments, standard input from nothing, standard error to a file), reads
 * standard output through a pipe, closes it and then reads the error file. ShellQuote, NullInput,
 * OpenPipe and ClosePipe have one version for cmd.exe and one for sh. GameState joins the tree and
 * snapshot of the game folder, leaving out the engine's records.
 */
#include "cli_fixture.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <sstream>

#include "cli/cli_app.h"

namespace fs = std::filesystem;

namespace {

// Matched only at position 0, so each prefix also covers every path below it, such as the files
// inside MODS/!BACKUP.
bool IsEngineRecord(const std::string& entry) {
  for (const char* prefix :
       {"MODS/JSGME.INI", "MODS/!BACKUP", "MODS/!INSTLOGS", "MODS/korvane.lock"}) {
    if (entry.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace

#ifdef _WIN32
// cmd.exe: double quotes, in which its own special characters have no meaning. The whole
// line goes in one more pair, which cmd /c takes off again. The program splits its command
// line by the C runtime's rules, where backslashes before a quote escape it: a folder's
// trailing "\" is doubled, or it would swallow the closing quote.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    // Backslashes are only counted until it is known whether a quote follows them.
    if (c == '\\') {
      ++backslashes;
    } else {
      // Before a quote, each backslash is doubled and one more escapes the quote. Example: a\"b
      // becomes a, three backslashes, the quote, then b.
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  // Trailing backslashes are doubled so that they do not escape the closing quote appended next.
  quoted.append(backslashes, '\\');
  return quoted + "\"";
}
const char* const NullInput = "<NUL";
FILE* OpenPipe(const std::string& command) {
  // Flushes this process's buffered output first, so that it is written before the child's output.
  fflush(nullptr);
  return _popen(("\"" + command + "\"").c_str(), "rb");
}
int ClosePipe(FILE* pipe) { return _pclose(pipe); }
#else
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // sh has no escape inside single quotes, so the quoting is closed, an escaped quote is added
      // and the quoting is reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}
const char* const NullInput = "</dev/null";
FILE* OpenPipe(const std::string& command) { return popen(command.c_str(), "r"); }
int ClosePipe(FILE* pipe) {
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

CliFixture::CliFixture() : GameFolder(KORVANE_DEMO_GAME) {}

CliResult CliFixture::Run(std::vector<std::string> args, const std::string& input, bool terminal) {
  // Every in-process run targets this fixture's game copy, so the tests pass only the command.
  args.insert(args.begin(), {"--game", gameDir});
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in(input);
  CliResult result;
  result.code = RunCli(args, out, err, in, terminal);
  result.out = out.str();
  result.err = err.str();
  return result;
}

CliResult CliFixture::RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  const std::string errFile = tmp / "stderr.txt";
#ifdef _WIN32
  const std::string cd = "cd /d ";
#else
  const std::string cd = "cd ";
#endif
  std::string command =
      cd + ShellQuote(cwd.empty() ? gameDir : cwd) + " && " + ShellQuote(KORVANE_CLI_PATH);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  // Standard error goes to a file, which keeps it apart from the standard output read through the
  // pipe.
  command += std::string(" ") + NullInput + " 2>" + ShellQuote(errFile);
  CliResult result;
  FILE* pipe = OpenPipe(command);
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return result;
  }
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  // The error file is read only after the pipe is closed, because closing it waits for the program
  // to end.
  result.code = ClosePipe(pipe);
  result.err = tmp.Read("stderr.txt");
  fs::remove(errFile);
#ifdef _WIN32
  // A Windows console program ends its lines with CR LF; the tests compare the lines.
  for (std::string* text : {&result.out, &result.err}) {
    // Only the CR of each pair is erased, and the search resumes at the same position, which now
    // holds the LF.
    for (size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at)) {
      text->erase(at, 1);
    }
  }
#endif
  return result;
}

std::vector<std::string> CliFixture::GameState() const {
  std::vector<std::string> state;
  for (const std::string& entry : tmp.Tree("game")) {
    if (!IsEngineRecord(entry)) state.push_back(entry);
  }
  // Tree entries come first and snapshot entries after them, so two states are equal only when
  // both lists match in order.
  for (const std::string& entry : tmp.Snapshot("game")) {
    if (!IsEngineRecord(entry)) state.push_back(entry);
  }
  return state;
}

std::vector<std::string> CliFixture::ActiveMods() {
  CliResult result = Run({"list", "--active"});
  EXPECT_EQ(result.code, 0) << result.err;
  return Lines(result.out);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // getline drops each LF, and a final LF adds no empty last element.
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
