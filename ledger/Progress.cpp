#include "ledger/Progress.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <memory>

#include "ledger/Ledger.h"

namespace fp::ledger {

Progress::Progress(std::string setting, std::int64_t id, ProgressText text)
    : setting_(std::move(setting)), id_(id), text_(std::move(text)), value_(0) {
  // The thread takes no signal: the programs' end signals go to the transfer's thread, whose
  // waits on the line they cut short. It inherits the mask it is started with.
  struct Restore {
    sigset_t before;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  } restore{};
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &restore.before);
  thread_ = std::thread([this] {
    std::int64_t written = 0;
    std::unique_ptr<Ledger> ledger;
    std::unique_lock lock(m_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(ProgressIntervalMs), [this] { return stop_; });
      if (stop_) break;
      const std::int64_t now = value_.load(std::memory_order_relaxed);
      if (now == written) continue;
      lock.unlock();
      // A ledger that fails now is tried again at the next interval; the end record says all.
      try {
        if (!ledger) ledger = OpenLedger(setting_);
        ledger->progress(id_, text_(now));
        written = now;
      } catch (const std::exception&) {
        ledger.reset();
      }
      lock.lock();
    }
  });
}

Progress::~Progress() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace fp::ledger
