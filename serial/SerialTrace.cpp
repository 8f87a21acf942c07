/*
 * Wraps an open serial line so that its traffic is written to a trace file while the program uses
 * it as before. Each call goes to the wrapped line first, and its outcome then becomes rows for
 * bytes, line changes, refusals and loss. Looking at the input lines for the trace also moves the
 * wrapped line's idea of what was last reported, so the wrapper keeps its own record of what the
 * program has seen. The trace target is compared with the port before the file is opened, and a
 * header and the initial input lines are written before the line is handed out.
 */
#include "serial/SerialTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "serial/TraceFile.h"

namespace plat {
namespace {

std::string LocalStamp(bool withDate) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // The milliseconds come from the same clock reading as the seconds, so the two parts belong to
  // one instant.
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
  // The two tables have different unnamed types, hence the generic lambda. Names follow table
  // order: 0x30 as input lines gives "CTS DSR".
  auto add = [&](auto& table) {
    for (auto& e : table)
      if (lines & e.bit) s += s.empty() ? e.name : std::string(" ") + e.name;
  };
  if (inputs) add(in); else add(out);
  return s.empty() ? "all down" : s;
}

std::string Hex(std::uint8_t b) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", b);
  return hex;
}

class TracingSerialLine : public SerialLine {
 public:
  TracingSerialLine(std::unique_ptr<SerialLine> inner, std::unique_ptr<TraceFile> file, TraceStamp stamp)
      : inner_(std::move(inner)), file_(std::move(file)), stamp_(std::move(stamp)) {}
  // The body runs before the members are destroyed, so the last row is written while the file is
  // still open and before the port itself closes.
  ~TracingSerialLine() override { note("close", ""); }

  void note(const char* what, const std::string& text) {
    char head[8];
    // Tags are padded to five characters, the length of "close" and "error", so the texts line up;
    // a longer tag must still fit head with its terminator.
    std::snprintf(head, sizeof head, "%-5s", what);
    std::string row = stamp_(false) + " " + head;
    if (!text.empty()) row += " " + text;
    file_->line(row);
  }
  void header(const std::string& text) { file_->line("--- " + stamp_(true) + " " + text); }

  bool setLine(std::uint8_t params) override {
    bool ok = inner_->setLine(params);
    note("set", Hex(params) + " " + DecodeLineParams(params).text() + (ok ? "" : " refused: " + inner_->error()));
    watchLoss();
    return ok;
  }

  bool write(const std::uint8_t* data, std::size_t n) override {
    bool ok = inner_->write(data, n);
    // The rows show the bytes handed over, also when the write failed; the error row after them
    // marks that case.
    for (std::size_t i = 0; i < n; ++i) note("tx", Hex(data[i]));
    if (!ok) note("error", inner_->error());
    watchLoss();
    return ok;
  }

  int read(int timeoutMs) override {
    int b = inner_->read(timeoutMs);
    // The byte is noted before the input lines are looked at, because a change made after that
    // byte may show only once it has been read.
    if (b >= 0) note("rx", Hex(static_cast<std::uint8_t>(b)));
    watchInputs();
    watchLoss();
    return b;
  }

  bool dataReady() override {
    bool r = inner_->dataReady();
    watchInputs();
    watchLoss();
    return r;
  }
  bool txEmpty() override { return inner_->txEmpty(); }

  bool setModemControl(std::uint8_t mcr) override {
    const std::uint8_t wanted = mcr & modem::OutputLines;
    bool ok = inner_->setModemControl(mcr);
    if (!ok) {
      note("out", LineNames(wanted, false) + " refused: " + inner_->error());
    } else if (wanted != outLines_) {
      outLines_ = wanted;
      note("out", LineNames(outLines_, false));
    }
    watchLoss();
    return ok;
  }

  std::uint8_t modemStatus() override {
    watchInputs();
    reported_ = inLines_;
    return reported_;
  }

  // The wrapped line compares with its own last modemStatus(), which watchInputs() has just
  // refreshed, so it can no longer see a change the trace picked up earlier. If CTS rose during a
  // read(), inLines_ has it and reported_ does not, and without this comparison the program would
  // sleep through it.
  bool waitEvent(int timeoutMs) override {
    watchInputs();
    if (inLines_ != reported_) return true;  // a change the program has not seen yet
    bool r = inner_->waitEvent(timeoutMs);
    watchInputs();
    watchLoss();
    return r;
  }

  bool lost() const override { return inner_->lost(); }
  std::string error() const override { return inner_->error(); }
  std::string traceFailure() const override { return file_->failure(); }

 private:
  void watchInputs() {
    std::uint8_t now = inner_->modemStatus();
    // inSeen_ forces the first row even when all lines are down, where now equals the initial 0.
    if (now != inLines_ || !inSeen_) {
      inLines_ = now;
      inSeen_ = true;
      note("in", LineNames(now, true));
    }
  }
  // Loss is permanent, so it is noted once, by whichever call first finds it.
  void watchLoss() {
    if (lostNoted_ || !inner_->lost()) return;
    lostNoted_ = true;
    note("lost", inner_->error());
  }

  std::unique_ptr<SerialLine> inner_;
  std::unique_ptr<TraceFile> file_;
  TraceStamp stamp_;
  // The input lines as last traced; reported_ below is what the program last got from
  // modemStatus(), and the two differ while a change is waiting to be seen.
  std::uint8_t inLines_ = 0;
  std::uint8_t reported_ = 0;
  bool inSeen_ = false;
  std::uint8_t outLines_ = 0;
  bool lostNoted_ = false;
};

}  // namespace

std::unique_ptr<SerialLine> TraceSerialLine(std::unique_ptr<SerialLine> line, const std::string& tracePath,
                                            const std::string& portName, std::string& error, TraceStamp stamp) {
  // This comes before the open, which would otherwise act on the serial device itself. On either
  // null return the line passed in is destroyed with the parameter.
  if (IsSameFile(tracePath, portName)) {
    error = "the trace file " + tracePath + " (RZN_TRACE) is the serial port " + portName + " itself: name a file";
    return nullptr;
  }
  auto file = TraceFile::open(tracePath, error);
  if (!file) return nullptr;
  auto traced = std::make_unique<TracingSerialLine>(std::move(line), std::move(file), stamp ? std::move(stamp) : LocalStamp);
  traced->header(portName + " opened");
  traced->modemStatus();  // the input lines as found at opening
  return traced;
}

// Applies the same-file test to both ports, each by its variable or its default when unset or
// empty, without opening a port. With no trace asked for, the result is empty.
std::string TraceSettingProblem() {
  const char* trace = std::getenv("RZN_TRACE");
  if (!trace || !*trace) return {};
  static const struct {
    const char* variable;
    const char* port;
    const char* byDefault;
  } Ports[] = {{"RZN_SERIAL", "COM1", "/dev/ttyS0"}, {"RZN_SERIAL2", "COM2", "/dev/ttyS1"}};
  for (const auto& p : Ports) {
    const char* set = std::getenv(p.variable);
    const std::string device = set && *set ? set : p.byDefault;
    if (IsSameFile(trace, device))
      return "the trace file " + std::string(trace) + " (RZN_TRACE) is the serial port " + p.port + " (" + p.variable +
             ") itself: name a file";
  }
  return TraceTargetProblem(trace);
}

}  // namespace plat
