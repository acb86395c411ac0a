// Questions and messages on the terminal: the question's text followed by " [y/N] " on
// the error stream, answered by a line read from the input. Anything but y or yes is
// Cancel, Cancel being the default button. A fixed answer (--yes, --no) is shown with the
// question instead of being read. Messages carry the program's name in front.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "cli/cli_options.h"
#include "support/prompts.h"

class TerminalPrompts : public Prompts {
 public:
  // out is flushed before every question, so that the log lines so far stand above it.
  // noTerminal: mode is No only because standard input is not a terminal; the first
  // question so answered says how to answer yes instead.
  TerminalPrompts(std::ostream& out, std::ostream& err, std::istream& in, AnswerMode mode,
                  bool noTerminal = false);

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
  bool noTerminal_;
  bool hinted_ = false;
  bool declined_ = false;
};

// The engine's conflict question ("<mod> has conflicts." and a "Conflict: <mod>\<file>"
// line per file and mod it overrides) as the terminal asks it: the conflict lines, then
// "Activate "<mod>" anyway? It overrides N files of active mods.". Empty when text is not
// of that form.
std::string ConflictQuestion(const std::string& text);

// Message text for the terminal: the CR LF pairs that join lines become plain line ends.
std::string TerminalText(const std::string& text);
