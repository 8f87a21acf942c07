/*
 * Puts a tracing layer around a serial line: calls go on to the wrapped line, and what was set,
 * sent, received or refused is written to a text file as it happens. TraceSerialLine() opens the
 * file, hands it and the line to the wrapper, and writes the heading and the first state of the
 * inputs. Changes of the input lines are found by looking, in watchInputs(), whenever the program
 * reads, asks for data or status, or waits.
 */
#include "platform/SerialTrace.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace plat {
namespace {

std::string LocalStamp(bool withDate) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // Of the milliseconds since the epoch only the last three digits are kept: 1700000000123 gives
  // 123, printed as ".123".
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03d", buf, ms);
  return out;
}

std::string LineNames(std::uint8_t lines, bool inputs) {
  static const struct { std::uint8_t bit; const char* name; } in[] = {
      {modem::CTS, "CTS"}, {modem::DSR, "DSR"}, {modem::RI, "RI"}, {modem::DCD, "DCD"}};
  static const struct { std::uint8_t bit; const char* name; } out[] = {{modem::DTR, "DTR"}, {modem::RTS, "RTS"}};
  std::string s;
  auto add = [&](auto& table) {
    for (auto& e : table)
      if (lines & e.bit) s += s.empty() ? e.name : std::string(" ") + e.name;
  };
  if (inputs) add(in); else add(out);
  return s.empty() ? "all down" : s;
}

class TracingSerialLine : public SerialLine {
 public:
  TracingSerialLine(std::unique_ptr<SerialLine> inner, std::FILE* f, TraceStamp stamp)
      : inner_(std::move(inner)), f_(f), stamp_(std::move(stamp)) {}
  ~TracingSerialLine() override {
    note("close", "");
    std::fclose(f_);
  }

  void note(const char* what, const std::string& text) {
    std::fprintf(f_, "%s %-5s %s\n", stamp_(false).c_str(), what, text.c_str());
    // Flushed line by line, so that lines already noted are in the file even if the program is
    // killed.
    std::fflush(f_);
  }
  void header(const std::string& text) {
    std::fprintf(f_, "--- %s %s\n", stamp_(true).c_str(), text.c_str());
    std::fflush(f_);
  }

  bool setLine(std::uint8_t params) override {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", params);
    bool ok = inner_->setLine(params);
    note("set", std::string(hex) + " " + DecodeLineParams(params).text() + (ok ? "" : " refused: " + inner_->error()));
    return ok;
  }

  bool write(const std::uint8_t* data, std::size_t n) override {
    bool ok = inner_->write(data, n);
    // The bytes are noted whether or not the write succeeded; after a failure an error line
    // follows them.
    for (std::size_t i = 0; i < n; ++i) byte("tx", data[i]);
    if (!ok) note("error", inner_->error());
    return ok;
  }

  int read(int timeoutMs) override {
    int b = inner_->read(timeoutMs);
    if (b >= 0) byte("rx", static_cast<std::uint8_t>(b));
    // Only the first -2 is noted, since a program that keeps reading would otherwise fill the file
    // with the same error.
    if (b == -2 && !lostNoted_) {
      lostNoted_ = true;
      note("error", inner_->error());
    }
    watchInputs();
    return b;
  }

  bool dataReady() override {
    bool r = inner_->dataReady();
    watchInputs();
    return r;
  }
  bool txEmpty() override { return inner_->txEmpty(); }

  bool setModemControl(std::uint8_t mcr) override {
    bool ok = inner_->setModemControl(mcr);
    // outLines_ starts at 0, so a first call that raises no output line writes nothing.
    if ((mcr & modem::OutputLines) != outLines_) {
      outLines_ = mcr & modem::OutputLines;
      note("out", LineNames(outLines_, false));
    }
    return ok;
  }

  std::uint8_t modemStatus() override {
    watchInputs();
    reported_ = inLines_;
    return reported_;
  }

  bool waitEvent(int timeoutMs) override {
    // read() and dataReady() look at the inputs too and may find a change first. It stays
    // different from reported_ until modemStatus() hands it out, so until then this returns true
    // without waiting.
    watchInputs();
    if (inLines_ != reported_) return true;  // a change the program has not seen yet
    bool r = inner_->waitEvent(timeoutMs);
    watchInputs();
    return r;
  }

  bool lost() const override { return inner_->lost(); }
  std::string error() const override { return inner_->error(); }

 private:
  void byte(const char* dir, std::uint8_t b) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b);
    note(dir, hex);
  }
  void watchInputs() {
    std::uint8_t now = inner_->modemStatus();
    // inSeen_ makes the first look write a line even when it finds 0, as "all down".
    if (now != inLines_ || !inSeen_) {
      inLines_ = now;
      inSeen_ = true;
      note("in", LineNames(now, true));
    }
  }

  std::unique_ptr<SerialLine> inner_;
  std::FILE* f_;
  TraceStamp stamp_;
  std::uint8_t inLines_ = 0;
  std::uint8_t reported_ = 0;
  bool inSeen_ = false;
  std::uint8_t outLines_ = 0;
  bool lostNoted_ = false;
};

}  // namespace

std::unique_ptr<SerialLine> TraceSerialLine(std::unique_ptr<SerialLine> line, const std::string& tracePath,
                                            const std::string& portName, std::string& error, TraceStamp stamp) {
  std::FILE* f = std::fopen(tracePath.c_str(), "a");
  // The parameter still owns `line` here, so on failure the wrapped line is destroyed too.
  if (!f) {
    error = "the trace file " + tracePath + " (RZN_TRACE) cannot be written";
    return nullptr;
  }
  auto traced = std::make_unique<TracingSerialLine>(std::move(line), f, stamp ? std::move(stamp) : LocalStamp);
  traced->header(portName + " opened");
  // This also sets reported_, without which an input already up at opening would end the first
  // waitEvent() at once.
  traced->modemStatus();  // the input lines as found at opening
  return traced;
}

}  // namespace plat
