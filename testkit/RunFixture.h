// A loadlink run on a headless machine: keys given by the test (each may wait for a
// condition before it counts as pressed), the screen kept every time the program reads a key,
// an image file in a fresh folder.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/ComPorts.h"
#include "console/Console.h"
#include "link/LinkRun.h"
#include "platform/Machine.h"

namespace linktest {

using Rows = std::vector<std::string>;  // the 25 rows of a screen, trailing blanks removed

class StagedKeys : public plat::Keyboard {
 public:
  using When = std::function<bool()>;
  // The screen to keep at every wait for a key.
  void watch(const plat::Screen& screen) { screen_ = &screen; }

  StagedKeys& key(int ch, When when = {}) {
    keys_.push_back({plat::Key::Char(static_cast<std::uint8_t>(ch)), std::move(when)});
    return *this;
  }
  // A key that only a wait for a key takes (an answer to a question, the key after "Hit any
  // key..."): the waits for the box never see it.
  StagedKeys& whenAsked(int ch = ' ') { return key(ch, [] { return false; }); }
  StagedKeys& keys(std::string_view text) {
    for (char ch : text) key(static_cast<unsigned char>(ch));
    return *this;
  }

  // A wait for a key takes the next one whether its condition holds or not (the user presses
  // it at last); a look at the keyboard sees it only once the condition holds.
  plat::Key read() override {
    Rows rows;
    for (int r = 0; screen_ && r < plat::Screen::Rows; ++r) rows.push_back(screen_->rowTrimmed(r));
    shots.push_back(std::move(rows));
    if (screen_) screens.push_back(*screen_);
    if (keys_.empty()) throw plat::KeyScriptExhausted{};
    const plat::Key k = keys_.front().key;
    keys_.pop_front();
    return k;
  }
  bool ready() override { return !keys_.empty() && (!keys_.front().when || keys_.front().when()); }
  bool waitReady(int) override { return ready(); }
  std::size_t left() const { return keys_.size(); }

  std::vector<Rows> shots;             // the screen's text at each key read
  std::vector<plat::Screen> screens;   // the whole screen (attributes, cursor) at each key read

 private:
  struct Staged {
    plat::Key key;
    When when;
  };
  const plat::Screen* screen_ = nullptr;
  std::deque<Staged> keys_;
};

// A fresh folder for image files, removed at the end.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/loadlink-test-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto p = path / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
};

// An image whose bytes all differ from their neighbours.
inline std::vector<std::uint8_t> PatternImage(std::size_t size = fp::PromSize) {
  std::vector<std::uint8_t> img(size);
  for (std::size_t i = 0; i < size; ++i) img[i] = static_cast<std::uint8_t>(i * 31 + 7 + i / 256);
  return img;
}

}  // namespace linktest
