/*
 * Answers the engine's prompts on a terminal. Messages go to standard error after standard output
 * is flushed. Yes/no questions go through Ask, which reads a line or applies the fixed answer
 * mode. ConflictQuestion rewrites the engine's conflict warning into one question that counts the
 * distinct files. InputBox and UpdateOptions answer without asking.
 */
#include "cli/terminal_prompts.h"

#include <istream>
#include <ostream>
#include <set>
#include <vector>

#include "support/paths.h"

std::string TerminalText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // CR LF and a lone CR both end a line.
      result += '\n';
      // Without this skip, a CR LF would become two line ends.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string ConflictQuestion(const std::string& text) {
  static const std::string kHeading = " has conflicts.";
  static const std::string kLine = "Conflict: ";
  std::vector<std::string> lines;
  std::string line;
  for (char c : TerminalText(text) + "\n") {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  }
  // Only a heading ending in " has conflicts." followed by "Conflict: " lines is rewritten.
  // Anything else returns empty and is asked as it stands.
  if (lines.size() < 2 || lines[0].size() <= kHeading.size() ||
      lines[0].compare(lines[0].size() - kHeading.size(), kHeading.size(), kHeading) != 0) {
    return std::string();
  }
  const std::string mod = lines[0].substr(0, lines[0].size() - kHeading.size());
  // A file that two active mods list is one file overridden, not two.
  std::set<std::string> files;
  std::string question;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].compare(0, kLine.size(), kLine) != 0) return std::string();
    // Counts the part after the first backslash past the prefix, with case folded, so "Conflict:
    // A\x.esp" and "Conflict: B\X.ESP" count as one file.
    const size_t slash = lines[i].find('\\', kLine.size());
    files.insert(FoldCase(slash == std::string::npos ? lines[i] : lines[i].substr(slash + 1)));
    question += lines[i] + '\n';
  }
  question += "Activate \"" + mod + "\" anyway? It overrides " + std::to_string(files.size()) +
              (files.size() == 1 ? " file" : " files") + " of active mods.";
  return question;
}

TerminalPrompts::TerminalPrompts(std::ostream& out, std::ostream& err, std::istream& in,
                                 AnswerMode mode, bool noTerminal)
    : out_(out), err_(err), in_(in), mode_(mode), noTerminal_(noTerminal) {}

void TerminalPrompts::ErrorBox(const std::string& text) {
  out_.flush();
  err_ << "korvane-cli: " << TerminalText(text) << '\n';
  err_.flush();
}

bool TerminalPrompts::ConfirmStop(const std::string& text, const std::string& /*caption*/) {
  return Ask(text);
}

bool TerminalPrompts::ConfirmWarning(const std::string& text, const std::string& /*caption*/) {
  const std::string conflicts = ConflictQuestion(text);
  return Ask(conflicts.empty() ? text : conflicts);
}

bool TerminalPrompts::InputBox(const std::string& /*caption*/, const std::string& /*prompt*/,
                               std::string& /*value*/) {
  return false;
}

uint32_t TerminalPrompts::UpdateOptions(uint32_t /*flags*/, bool /*showHardLinks*/, int /*x*/,
                                        int /*y*/) {
  // Returns 2 for every call, whatever flags are passed.
  return 2;
}

bool TerminalPrompts::Ask(const std::string& text) {
  out_.flush();
  // A question that ends with a line end (the conflict list does) keeps its answer on
  // its last line.
  std::string question = TerminalText(text);
  while (!question.empty() && question.back() == '\n') question.pop_back();
  err_ << question << " [y/N] ";
  bool ok = false;
  if (mode_ == AnswerMode::Ask) {
    err_.flush();
    std::string line;
    if (std::getline(in_, line)) {
      // Blanks and a CR from a Windows-made input file do not change the answer.
      size_t first = line.find_first_not_of(" \t\r");
      size_t last = line.find_last_not_of(" \t\r");
      // Trims the answer and lowercases it; only "y" or "yes" counts as yes, and any other line is
      // no.
      std::string answer =
          first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
      answer = LowerAscii(answer);
      ok = answer == "y" || answer == "yes";
    } else {
      // End of input: the default button.
      err_ << '\n';
    }
  } else {
    ok = mode_ == AnswerMode::Yes;
    err_ << (ok ? "y" : "n") << '\n';
  }
  // The hint is printed once per object, on the first "no" given while standard input is not a
  // terminal.
  if (!ok && noTerminal_ && !hinted_) {
    hinted_ = true;
    err_ << "korvane-cli: standard input is not a terminal, so the answer was no; --yes "
            "answers yes\n";
  }
  err_.flush();
  // declined_ stays true once any question has been answered no.
  if (!ok) declined_ = true;
  return ok;
}
