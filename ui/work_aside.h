// Engine work off the window's thread. The window keeps painting and answers Cancel while
// an operation runs on a thread of its own; questions the engine asks meanwhile are
// carried over to the window's thread and answered there, one at a time, while the
// operation waits for the answer.
#pragma once

#include <QObject>
#include <functional>

#include "support/prompts.h"

// Runs work on a new thread and returns once it has ended; the calling thread's events
// are processed meanwhile. An exception work lets out is thrown again here.
void RunAside(const std::function<void()>& work);

// Runs fn on the thread of context and waits for it; at once when already there.
void RunOn(QObject* context, const std::function<void()>& fn);

// Forwards every question to inner, on the thread of context.
class ThreadHopPrompts : public Prompts {
 public:
  ThreadHopPrompts(QObject* context, Prompts* inner) : context_(context), inner_(inner) {}
  void ErrorBox(const std::string& text) override;
  bool ConfirmStop(const std::string& text, const std::string& caption) override;
  bool ConfirmWarning(const std::string& text, const std::string& caption) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  uint32_t UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) override;

 private:
  QObject* context_;
  Prompts* inner_;  // nullptr: nothing is asked, as with no handler at all
};
