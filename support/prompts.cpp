// The one prompts handler. Without one, nothing is asked: questions are answered Cancel,
// so an unattended run never goes on with an operation nobody agreed to.
#include "support/prompts.h"

namespace {
Prompts* currentHandler = nullptr;
}  // namespace

Prompts* SetPrompts(Prompts* handler) {
  Prompts* previous = currentHandler;
  currentHandler = handler;
  return previous;
}

Prompts* CurrentPrompts() { return currentHandler; }

void ErrorBox(const std::string& text) {
  if (currentHandler != nullptr) currentHandler->ErrorBox(text);
}

bool ConfirmStop(const std::string& text, const std::string& caption) {
  return currentHandler != nullptr && currentHandler->ConfirmStop(text, caption);
}

bool ConfirmWarning(const std::string& text, const std::string& caption) {
  return currentHandler != nullptr && currentHandler->ConfirmWarning(text, caption);
}

bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  return currentHandler != nullptr && currentHandler->InputBox(caption, prompt, value);
}

uint32_t UpdateOptionsDialog(uint32_t flags, bool showHardLinks, int x, int y) {
  constexpr uint32_t kCancelled = 2;
  if (currentHandler == nullptr) return kCancelled;
  return currentHandler->UpdateOptions(flags, showHardLinks, x, y);
}
