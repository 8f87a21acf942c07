// Time: milliseconds on a monotonic clock, sleeping, and today's date.
// The fake clock lets tests run a one-second pause in no time.
#pragma once

#include <cstdint>

namespace plat {

struct Date {
  int year = 1989;  // four digits
  int month = 1;
  int day = 1;
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t nowMs() = 0;  // monotonic, from an arbitrary origin
  virtual void sleepMs(std::uint64_t ms) = 0;
  virtual Date today() = 0;
};

class RealClock : public Clock {
 public:
  std::uint64_t nowMs() override;
  void sleepMs(std::uint64_t ms) override;
  Date today() override;
};

// Time moves only when someone sleeps or advance() is called.
class FakeClock : public Clock {
 public:
  std::uint64_t nowMs() override { return now_; }
  void sleepMs(std::uint64_t ms) override { now_ += ms; slept_ += ms; }
  Date today() override { return date_; }

  void advance(std::uint64_t ms) { now_ += ms; }
  void setDate(Date d) { date_ = d; }
  std::uint64_t slept() const { return slept_; }

 private:
  std::uint64_t now_ = 0;
  std::uint64_t slept_ = 0;
  Date date_{1989, 3, 15, 3};
};

}  // namespace plat
