// The PC speaker: a tone of f Hz for t milliseconds.
#pragma once

#include <vector>

namespace plat {

struct Tone {
  int hz = 0;
  int ms = 0;
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone(int hz, int ms) = 0;
};

// Keeps every tone, for tests.
class RecordingSpeaker : public Speaker {
 public:
  void tone(int hz, int ms) override { tones.push_back({hz, ms}); }
  std::vector<Tone> tones;
};

}  // namespace plat
