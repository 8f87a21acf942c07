#include "CalcBatch.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>
#include <set>
#include <thread>

#include "CalcOutput.h"
#include "platform/Signals.h"

namespace promtool {
namespace {

constexpr long PollNanoseconds = 2'000'000;  // how often the reports and the signals are looked at

sigset_t EndSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : plat::EndSignals) sigaddset(&set, sig);
  return set;
}

struct Slot {
  OrderOutcome outcome;
  std::atomic<bool> ready{false};
};

// The threads take the next job until none is left or the batch is stopped.
class Workers {
 public:
  Workers(const std::vector<CalcJob>& jobs, const CalcSettings& settings, std::vector<Slot>& slots)
      : jobs_(jobs), settings_(settings), slots_(slots) {}

  void start(unsigned count) {
    running_ = static_cast<int>(count);
    for (unsigned t = 0; t < count; ++t) threads_.emplace_back([this] { work(); });
  }
  void stop() { stop_ = true; }
  bool finished() const { return running_.load() == 0; }
  void join() {
    for (auto& t : threads_) t.join();
  }

 private:
  void work() {
    for (;;) {
      const std::size_t i = next_.fetch_add(1);
      if (stop_ || i >= jobs_.size()) break;
      slots_[i].outcome = RunOrder(jobs_[i], settings_);
      slots_[i].ready.store(true, std::memory_order_release);
    }
    running_.fetch_sub(1);
  }

  const std::vector<CalcJob>& jobs_;
  const CalcSettings& settings_;
  std::vector<Slot>& slots_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<int> running_{0};
};

int Worse(int a, int b) {
  if (a == 1 || b == 1) return 1;
  return std::max(a, b);
}

}  // namespace

BatchResult RunBatch(const std::vector<CalcJob>& jobs, const CalcSettings& settings, unsigned threads,
                     const std::function<void(std::size_t, const OrderOutcome&)>& report) {
  // Every thread holds the end signals back; this one takes them from the queue.
  const sigset_t endSet = EndSignalSet();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &endSet, &before);

  BatchResult result;
  std::vector<Slot> slots(jobs.size());
  Workers workers(jobs, settings, slots);
  const unsigned count = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
  workers.start(count);

  std::set<std::string> folders;
  auto take = [&](std::size_t i) {
    OrderOutcome& out = slots[i].outcome;
    report(i, out);
    result.exitCode = Worse(result.exitCode, OrderExitCode(out));
    if (!out.folder.empty()) folders.insert(out.folder);
    out = OrderOutcome{};  // the report is out; its memory goes
    ++result.done;
  };
  std::size_t next = 0;
  while (next < jobs.size()) {
    while (next < jobs.size() && slots[next].ready.load(std::memory_order_acquire)) take(next++);
    if (next == jobs.size() || workers.finished()) break;
    const timespec poll{0, PollNanoseconds};
    const int sig = ::sigtimedwait(&endSet, nullptr, &poll);
    if (sig > 0 && result.stoppedBy == 0) {
      result.stoppedBy = sig;
      workers.stop();
    }
  }
  workers.join();
  // After a stop, the orders that were done are reported too (those after a gap included).
  for (; next < jobs.size(); ++next)
    if (slots[next].ready.load(std::memory_order_acquire)) take(next);

  const plat::FileResult synced = plat::SyncFolders(std::vector<std::string>(folders.begin(), folders.end()));
  if (!synced.ok) {
    std::cerr << "promtool calc: the images were written, but " << synced.error << "\n";
    result.exitCode = 1;
  }
  if (result.stoppedBy == 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return result;
}

void EndBySignal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::raise(sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::_Exit(128 + sig);  // not reached: the signal ends the program
}

}  // namespace promtool
