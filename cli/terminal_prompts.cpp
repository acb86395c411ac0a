#include "cli/terminal_prompts.h"

#include <istream>
#include <ostream>

#include "support/paths.h"

std::string TerminalText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // CR LF and a lone CR both end a line.
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

TerminalPrompts::TerminalPrompts(std::ostream& out, std::ostream& err, std::istream& in,
                                 AnswerMode mode)
    : out_(out), err_(err), in_(in), mode_(mode) {}

void TerminalPrompts::ErrorBox(const std::string& text) {
  out_.flush();
  err_ << TerminalText(text) << '\n';
  err_.flush();
}

bool TerminalPrompts::ConfirmStop(const std::string& text, const std::string& /*caption*/) {
  return Ask(text);
}

bool TerminalPrompts::ConfirmWarning(const std::string& text, const std::string& /*caption*/) {
  return Ask(text);
}

bool TerminalPrompts::InputBox(const std::string& /*caption*/, const std::string& /*prompt*/,
                               std::string& /*value*/) {
  return false;
}

uint32_t TerminalPrompts::UpdateOptions(uint32_t /*flags*/, bool /*showHardLinks*/, int /*x*/,
                                        int /*y*/) {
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
  err_.flush();
  if (!ok) declined_ = true;
  return ok;
}
