// The file a line trace is appended to (RZN_TRACE), opened so that it can never stop a run:
//
// - opened without blocking, so that a FIFO nobody reads is refused at once instead of
//   hanging the program; accepted are a regular file (made when missing), a character device
//   and a FIFO that someone reads; a folder, a socket or a disk is refused;
// - every line is one write(); a write that fails (a full disk, /dev/full, a FIFO whose
//   reader left, a reader that takes nothing for a while) ends the tracing and is kept as
//   failure(), for the program to report at the end of its run;
// - when the program is ended by a signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) a last "close"
//   line naming the signal is written before the program goes on to end by it.
#pragma once

#include <memory>
#include <string>

namespace plat {

class TraceFile {
 public:
  // Null with error set when path cannot be used for a trace.
  static std::unique_ptr<TraceFile> open(const std::string& path, std::string& error);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Appends one line (the line end is added).
  void line(const std::string& text);
  // Empty while every line has been written; otherwise what went wrong, for a message.
  const std::string& failure() const { return failure_; }

 private:
  TraceFile(int fd, std::string path, bool isFifo);
  bool writeAll(const char* data, std::size_t n, int& err);

  int fd_;
  std::string path_;
  bool isFifo_;
  long lines_ = 0;
  std::string failure_;
};

// True when both paths name one existing file or device (a trace must not go into the port).
bool IsSameFile(const std::string& a, const std::string& b);

// Why path cannot take a trace, or empty when it can (a missing file is made). A FIFO is only
// looked at, not opened: whether someone reads it shows when the port is opened.
std::string TraceTargetProblem(const std::string& path);

}  // namespace plat
