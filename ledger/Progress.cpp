#include "ledger/Progress.h"

#include <chrono>
#include <memory>

#include "ledger/Ledger.h"

namespace fp::ledger {

Progress::Progress(std::string setting, std::int64_t id, ProgressText text)
    : setting_(std::move(setting)), id_(id), text_(std::move(text)), value_(0) {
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
