// Questions and messages on the terminal: the question's text followed by " [y/N] " on
// the error stream, answered by a line read from the input. Anything but y or yes is
// Cancel, Cancel being the default button. A fixed answer (--yes, --no) is shown with the
// question instead of being read.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "cli/cli_options.h"
#include "support/prompts.h"

class TerminalPrompts : public Prompts {
 public:
  // out is flushed before every question, so that the log lines so far stand above it.
  TerminalPrompts(std::ostream& out, std::ostream& err, std::istream& in, AnswerMode mode);

  void ErrorBox(const std::string& text) override;
  bool ConfirmStop(const std::string& text, const std::string& caption) override;
  bool ConfirmWarning(const std::string& text, const std::string& caption) override;
  // No command asks for a name on the terminal: names are arguments. Cancel.
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  // The options dialog has no terminal form (the options command sets flags): Cancel.
  uint32_t UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) override;

  // True when a question was answered Cancel during the run.
  bool Declined() const { return declined_; }

 private:
  bool Ask(const std::string& text);

  std::ostream& out_;
  std::ostream& err_;
  std::istream& in_;
  AnswerMode mode_;
  bool declined_ = false;
};

// Message text for the terminal: the CR LF pairs that join lines become plain line ends.
std::string TerminalText(const std::string& text);
