// The prompts handler of the window: Qt message boxes, the input box and the update
// options dialog. Installed for the life of the program by its entry.
#pragma once

#include "support/prompts.h"

class QtPrompts : public Prompts {
 public:
  void ErrorBox(const std::string& text) override;
  bool ConfirmStop(const std::string& text, const std::string& caption) override;
  bool ConfirmWarning(const std::string& text, const std::string& caption) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  // Shows the main window's options dialog (or a temporary one when there is none).
  uint32_t UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) override;
};
