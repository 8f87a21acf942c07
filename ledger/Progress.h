// How far a write under way got, in its begun record, at no cost to the protocol: the
// transfer's thread only stores a number (an atomic store, no lock, no call into a database);
// a thread of the ledger's own, on a connection of its own, writes that number's text into the
// record now and then, each update its own small transaction. A run cut by a power loss or
// kill -9 thus leaves a record that says how far it got, at most one interval behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fp::ledger {

// The text of a published number, "block C3F0H (12 blocks verified)"; called on the
// ledger's thread, so it may use nothing but the number.
using ProgressText = std::function<std::string(std::int64_t)>;

inline constexpr int ProgressIntervalMs = 200;

class Progress {
 public:
  // Starts the thread that writes into record `id` of the ledger `setting`. The number starts
  // at 0, which is nothing done: nothing is written while it stays so.
  Progress(std::string setting, std::int64_t id, ProgressText text);
  // Stops the thread and waits for it (at most one update under way).
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The transfer's thread: how far it got now.
  void publish(std::int64_t value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  const std::string setting_;
  const std::int64_t id_;
  const ProgressText text_;
  std::atomic<std::int64_t> value_;
  std::mutex m_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace fp::ledger
