#include "ui/work_aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

void RunAside(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Set before the wake-up is posted, so that the woken thread sees it. What this
    // thread posted before is still queued then: the caller flushes it.
    done = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  // Not a QEventLoop: a quit asked for meanwhile must not end the wait while the work runs.
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

void RunOn(QObject* context, const std::function<void()>& fn) {
  if (QThread::currentThread() == context->thread()) {
    fn();
  } else {
    QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
  }
}

void ThreadHopPrompts::ErrorBox(const std::string& text) {
  if (inner_ != nullptr) RunOn(context_, [&] { inner_->ErrorBox(text); });
}

bool ThreadHopPrompts::ConfirmStop(const std::string& text, const std::string& caption) {
  bool yes = false;
  if (inner_ != nullptr) RunOn(context_, [&] { yes = inner_->ConfirmStop(text, caption); });
  return yes;
}

bool ThreadHopPrompts::ConfirmWarning(const std::string& text, const std::string& caption) {
  bool yes = false;
  if (inner_ != nullptr) RunOn(context_, [&] { yes = inner_->ConfirmWarning(text, caption); });
  return yes;
}

bool ThreadHopPrompts::InputBox(const std::string& caption, const std::string& prompt,
                                std::string& value) {
  bool ok = false;
  if (inner_ != nullptr) RunOn(context_, [&] { ok = inner_->InputBox(caption, prompt, value); });
  return ok;
}

uint32_t ThreadHopPrompts::UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) {
  constexpr uint32_t kCancelled = 2;
  uint32_t result = kCancelled;
  if (inner_ != nullptr) {
    RunOn(context_, [&] { result = inner_->UpdateOptions(flags, showHardLinks, x, y); });
  }
  return result;
}
