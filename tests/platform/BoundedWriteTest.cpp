// The bounded write of printers, pipes and devices: a reader that keeps taking is waited for
// however long the whole write lasts; one that takes nothing ends the write at the bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/BoundedWrite.h"
#include "platform/Signals.h"

namespace plat {
namespace {

TEST(BoundedWrite, ASlowReaderThatKeepsTakingGetsEverything) {
  int p[2];
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
  const std::string data(256 * 1024, 'x');  // four times what the pipe holds
  std::size_t got = 0;
  std::thread reader([&] {
    char buf[16 * 1024];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const ssize_t n = ::read(p[0], buf, sizeof buf);
      if (n == 0) break;
      if (n > 0) got += static_cast<std::size_t>(n);
    }
  });
  // Each gap is far below the bound, the whole write well above it.
  EXPECT_EQ(WriteToFile(p[1], data, 100), Written::All);
  ::close(p[1]);
  reader.join();
  ::close(p[0]);
  EXPECT_EQ(got, data.size());
}

TEST(BoundedWrite, AReaderThatTakesNothingEndsTheWriteAndAGoneOneIsAFailure) {
  IgnoreBrokenPipe();  // as every program of the package does
  int p[2];
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
  EXPECT_EQ(WriteToFile(p[1], std::string(256 * 1024, 'x'), 50), Written::Stalled);
  ::close(p[0]);
  EXPECT_EQ(WriteToFile(p[1], "more", 50), Written::Failed);
  EXPECT_EQ(WriteErrorText(errno), "its reader has gone");
  ::close(p[1]);
}

}  // namespace
}  // namespace plat
