// The bench check's report: one line per step, or JSON for a script.
#include <cstdio>

#include "check/BenchCheck.h"
#include "text/JsonText.h"

namespace fp::check {
namespace {

const char* StatusWord(Status s) {
  switch (s) {
    case Status::Ok: return "ok";
    case Status::Failed: return "failed";
    case Status::Skipped: return "skipped";
  }
  // Reached just for a value outside the enum.
  return "";
}

}  // namespace

std::string StepLine(const StepResult& step) {
  // Number 0 marks a note sent during a wait: it has no result to show and is indented under the
  // steps.
  if (step.number == 0) return "   " + step.text;
  std::string line = std::to_string(step.number) + " " + step.name + ": " + StatusWord(step.status);
  // A failure reads "4 line settings: failed: ...", a pass "1 the port: ok - ...".
  if (!step.text.empty()) line += (step.status == Status::Failed ? ": " : " - ") + step.text;
  if (!step.waited.empty()) line += " (" + step.waited + ")";
  return line;
}

// Steps after a failure were not run and are absent from the array. Strings go through JsonText,
// since port names and error texts may hold quotes or backslashes.
std::string CheckJson(const CheckResult& result) {
  std::string j = "{\n  \"program\": " + fp::JsonText(result.program) + ",\n  \"port\": " + fp::JsonText(result.port) +
                  ",\n  \"exitCode\": " + std::to_string(result.exitCode()) + ",\n  \"steps\": [";
  for (std::size_t i = 0; i < result.steps.size(); ++i) {
    const StepResult& s = result.steps[i];
    // The comma stands before each entry but the first, because JSON allows none after the last.
    j += std::string(i ? "," : "") + "\n    {\"step\": " + std::to_string(s.number) + ", \"name\": " + fp::JsonText(s.name) +
         ", \"result\": " + fp::JsonText(StatusWord(s.status)) + ", \"text\": " + fp::JsonText(s.text) +
         ", \"waited\": " + fp::JsonText(s.waited) + "}";
  }
  return j + "\n  ]\n}\n";
}

}  // namespace fp::check
