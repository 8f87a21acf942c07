// The walk of the bench check: the steps from the port up, stopping at the first that fails.
#include "check/BenchCheck.h"

#include <vector>

#include "check/Steps.h"
#include "image/RadioIdentity.h"
#include "platform/Clock.h"
#include "serial/SerialCalls.h"

namespace fp::check {
namespace {

const char* const UnixPrefix = "unix:";
const char* const DefaultPort = "/dev/ttyS0";

// The real clock is a function static, so the returned reference stays valid for the rest of the
// program.
plat::Clock& ClockOf(System& s) {
  static plat::RealClock real;
  return s.clock ? *s.clock : real;
}

}  // namespace

// Time comes from the serial calls when they are given, so a deadline and the calls that wait for
// it run on one clock.
std::uint64_t Walk::nowMs() {
  if (system.calls) return system.calls->nowMs();
  return ClockOf(system).nowMs();
}

// A skipped step counts as passed here: Ok, Skipped, Failed with number 7 gives 7, and no Failed
// at all gives 0.
int CheckResult::exitCode() const {
  for (const StepResult& s : steps)
    if (s.status == Status::Failed) return s.number;
  return 0;
}

StepResult AnswerStep(Walk& w, const std::function<void(const std::string&)>& note) {
  StepResult r{AnswerStepNo, "first answer", Status::Ok, {}, {}};
  if (w.options.loopback) {
    r.status = Status::Skipped;
    r.text = "the loopback plug is in place of " + w.protocol.box;
    return r;
  }
  // ask gets w.line itself, not a copy, and may leave it empty; nothing after this may rely on an
  // open line.
  const AnswerContext cx{ClockOf(w.system), w.protocol.powerOnBoundMs, note};
  FirstAnswer a = w.protocol.ask(w.line, cx);
  r.status = a.ok ? Status::Ok : Status::Failed;
  r.text = a.text;
  r.waited = a.waited;
  // The identity is told from a PROM of full size, also when the answer failed; an empty one
  // leaves the text as it is.
  if (a.prom.size() >= fp::PromSize) r.text += "; the radio: " + fp::xfer::DescribeIdentity(fp::xfer::IdentityOf(a.prom));
  return r;
}

CheckResult RunBenchCheck(const Protocol& protocol, const Options& options, System& system,
                          const std::function<void(const StepResult&)>& onStep) {
  // The default opener is stored in the caller's System and stays there after the check. It holds
  // that object by reference, so it must not be called once the object is gone.
  if (!system.openLine)
    system.openLine = [&system](const std::string& name) {
      return system.calls ? plat::OpenTermiosLine(name, *system.calls) : plat::OpenSerialLine(name);
    };
  Walk w{protocol, options, system, {}, false, 0, nullptr};
  CheckResult result;
  result.program = protocol.program;
  if (options.port.starts_with(UnixPrefix)) {
    // "unix:/tmp/radio" gives w.port "/tmp/radio", while result.port keeps the prefix.
    w.virtualLine = true;
    w.port = options.port.substr(std::string(UnixPrefix).size());
  } else {
    w.port = options.port.empty() ? DefaultPort : options.port;
  }
  result.port = options.port.empty() ? DefaultPort : options.port;

  auto note = [&](const std::string& text) {
    if (onStep) onStep(StepResult{0, "note", Status::Ok, text, {}});
  };
  using StepFn = std::function<StepResult()>;
  // The order is a dependency: PortStep leaves openErrno for the next two steps, and InUseStep
  // opens the w.line that the later steps dereference.
  const StepFn steps[] = {
      [&] { return PortStep(w); },     [&] { return PermissionStep(w); }, [&] { return InUseStep(w); },
      [&] { return SettingsStep(w); }, [&] { return ModemStep(w); },      [&] { return LoopbackStep(w); },
      [&] { return AnswerStep(w, note); },
  };
  for (const StepFn& step : steps) {
    result.steps.push_back(step());
    if (onStep) onStep(result.steps.back());
    if (result.steps.back().status == Status::Failed) break;
  }
  w.line.reset();
  return result;
}

}  // namespace fp::check
