// Every question or message to the user goes through one replaceable handler. The window
// installs Qt dialogs, the command line terminal prompts, tests scripted answers. With no
// handler a question is answered Cancel, an input is empty and a message is dropped.
#pragma once

#include <cstdint>
#include <string>

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Stop icon, one OK button, the platform's default caption.
  virtual void ErrorBox(const std::string& text) = 0;
  // OK and Cancel, Cancel the default; true on OK. Stop icon / warning icon.
  virtual bool ConfirmStop(const std::string& text, const std::string& caption) = 0;
  virtual bool ConfirmWarning(const std::string& text, const std::string& caption) = 0;
  // The modal input box; value holds the offered text and receives the entry. True on OK.
  virtual bool InputBox(const std::string& caption, const std::string& prompt,
                        std::string& value) = 0;
  // The update-options dialog: shows flags at x, y (CB_HLink only when showHardLinks)
  // and returns its modal result: 0x1000000 + the flags on Ok, 2 on Cancel.
  virtual uint32_t UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) = 0;
};

// Installs handler (not owned; nullptr for none) and returns the previous one.
Prompts* SetPrompts(Prompts* handler);
Prompts* CurrentPrompts();

class ScopedPrompts {
 public:
  explicit ScopedPrompts(Prompts& handler) : previous_(SetPrompts(&handler)) {}
  ~ScopedPrompts() { SetPrompts(previous_); }
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  Prompts* previous_;
};

void ErrorBox(const std::string& text);
bool ConfirmStop(const std::string& text, const std::string& caption);
bool ConfirmWarning(const std::string& text, const std::string& caption);
bool InputBox(const std::string& caption, const std::string& prompt, std::string& value);
uint32_t UpdateOptionsDialog(uint32_t flags, bool showHardLinks, int x, int y);
