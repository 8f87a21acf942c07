/*
 * Takes intervals from the steady clock, which setting the system time does not move, and the date
 * from local time.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {

std::uint64_t RealClock::nowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::sleepMs(std::uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Date RealClock::today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

}  // namespace plat
