/*
 * Simulates a programming box on a serial line, with the radio PROM behind it. Each arriving byte
 * is queued with the time its transmission ends; tick() hands the due ones to a state machine,
 * which runs the initialisation dialogue, read commands and record writes. Replies are queued with
 * times of their own. The configuration can inject lost, garbled or refused transfers, and the
 * counters gathered on the way end up in a JSON report.
 */
#include "sim/pontosim/PontoCore.h"

#include <algorithm>
#include <cstdio>

#include "serial/SerialLine.h"

namespace pontosim {
namespace {

constexpr std::uint8_t CAN = 0x18, ESC = 0x1B, CR = 0x0D, LF = 0x0A;
constexpr std::size_t MaxField = 96;   // longer than any command the PC sends
constexpr std::size_t MaxReadCount = 256;
constexpr std::size_t FaultsKept = 16;

// Upper-case digits only; a lower-case one makes the field or record invalid.
int Hex(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Four hex digits as a number, -1 when they are not.
long Hex4(const std::string& s) {
  // Exactly four characters: "800" and "00800" are both refused, while "0010" gives 16.
  if (s.size() != 4) return -1;
  long v = 0;
  for (char ch : s) {
    if (Hex(ch) < 0) return -1;
    v = v * 16 + Hex(ch);
  }
  return v;
}

std::string Hex2(int b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b & 0xFF);
  return buf;
}

}  // namespace

// A configured image is taken whole; otherwise the PROM is blank except for the header at its
// start, which must fit into the image.
PontoCore::PontoCore(const BoxConfig& cfg) : cfg_(cfg) {
  if (cfg.prom) {
    prom_ = *cfg.prom;
  } else {
    prom_.fill(0xFF);
    std::copy(cfg.header.begin(), cfg.header.end(), prom_.begin());
  }
}

// Zero without pacing or before the line is set, so bytes are then due the moment they arrive.
std::uint64_t PontoCore::charUs() const {
  if (!cfg_.pace || line_ < 0) return 0;
  return static_cast<std::uint64_t>(plat::DecodeLineParams(static_cast<std::uint8_t>(line_)).charMicros());
}

void PontoCore::onLine(std::uint8_t params, std::uint64_t nowUs) {
  // Bytes already due are judged by the old line parameters; those still queued will meet the new
  // ones.
  tick(nowUs);
  line_ = params;
  lines_.push_back(params);
}

void PontoCore::onByte(std::uint8_t byte, std::uint64_t nowUs) {
  // A byte starts only after the one before it has ended. At 1000 us a character, two bytes handed
  // over at time 0 are due at 1000 and 2000.
  const std::uint64_t done = std::max(nowUs, rxFree_) + charUs();
  rxFree_ = done;
  in_.push_back({byte, done});
  tick(nowUs);
}

void PontoCore::tick(std::uint64_t nowUs) {
  while (!in_.empty() && in_.front().atUs <= nowUs) {
    const In i = in_.front();
    in_.pop_front();
    take(i.byte, i.atUs);
  }
}

void PontoCore::reply(std::uint8_t byte) {
  if (silent_) return;
  // Counts from the end of the byte being answered, not from the time of the tick, so a late tick
  // does not shift the reply.
  const std::uint64_t at = std::max(now_, txFree_) + charUs();
  txFree_ = at;
  out_.push_back({byte, at});
}

void PontoCore::reply(const std::string& text) {
  for (char ch : text) reply(static_cast<std::uint8_t>(ch));
}

void PontoCore::take(std::uint8_t byte, std::uint64_t atUs) {
  now_ = atUs;
  ++n_.bytesReceived;
  if (silent_) return;
  // On wrong line parameters a byte counts as noise and leaves the dialogue state as it was.
  if (!lineOk()) {
    ++n_.noiseBytes;
    return;
  }
  // Restarts the dialogue from any state, even in the middle of a record. Service mode, once
  // reached, is kept.
  if (byte == CAN) {
    ++n_.initDialogues;
    initDone_ = false;
    state_ = State::Idle;
    reply('?');
    return;
  }
  if (byte == ESC && state_ != State::AwaitService) {
    state_ = State::AfterEsc;
    return;
  }
  const char ch = static_cast<char>(byte);
  switch (state_) {
    case State::Idle: ++n_.strayBytes; break;
    case State::AfterEsc:
      // Idle is set first, here and in the next states, so an unexpected byte drops the command
      // and only an expected one moves on.
      state_ = State::Idle;
      if (ch == '6') {
        reply('?');
        state_ = State::AfterSix;
      } else if (ch == '3' || ch == '2') {
        field_.clear();
        field2_.clear();
        state_ = ch == '3' ? State::ReadAddr : State::WriteColon;
      } else {
        ++n_.strayBytes;
      }
      break;
    case State::AfterSix:
      state_ = State::Idle;
      if (ch == '2') {
        reply(cfg_.wrongEcho ? '3' : '2');
        state_ = State::AfterTwo;
      } else {
        ++n_.strayBytes;
      }
      break;
    case State::AfterTwo:
      state_ = State::Idle;
      if (ch == '1' || ch == '0') {
        controlBox_ = ch == '1';
        reply(byte);
        state_ = State::AfterCb;
      } else {
        ++n_.strayBytes;
      }
      break;
    case State::AfterCb:
      state_ = State::Idle;
      if (byte == CR) endInit();
      else ++n_.strayBytes;
      break;
    case State::AwaitService:
      // After 'n' the question is put again and counted again; 'y' ends the asking.
      if (ch == 'y' || ch == 'n') {
        serviceAnswers_ += ch;
        serviceMode_ = ch == 'y';
        state_ = serviceMode_ ? State::Idle : State::AwaitService;
        if (!serviceMode_) ++n_.serviceQuestions;
        reply(serviceMode_ ? '>' : '?');
      } else if (byte == ESC) {
        state_ = State::AfterEsc;  // the PC gave up asking and sends a command
      } else {
        ++n_.strayBytes;
      }
      break;
    case State::ReadAddr:
    case State::ReadCount: {
      // Address and count each end with CR; the second CR triggers the answer.
      std::string& f = state_ == State::ReadAddr ? field_ : field2_;
      if (byte != CR) {
        // Dropping the excess does no harm to the check: a field this long fails the four-digit
        // test anyway.
        if (f.size() < MaxField) f += ch;
      } else if (state_ == State::ReadAddr) {
        state_ = State::ReadCount;
      } else {
        state_ = State::Idle;
        answerRead();
      }
      break;
    }
    case State::WriteColon:
      state_ = ch == ':' ? State::WriteHex : State::Idle;
      if (ch != ':') ++n_.strayBytes;
      break;
    case State::WriteHex:
      if (byte != CR) {
        // The 97th character replaces the field by 97 x's, which stay over the limit until CR, so
        // checkRecord refuses the record instead of judging a cut one.
        if (field_.size() < MaxField) field_ += ch;
        else field_ = std::string(MaxField + 1, 'x');  // too long to be a record
      } else {
        state_ = State::Idle;
        takeRecord();
      }
      break;
  }
}

void PontoCore::endInit() {
  initDone_ = true;
  // Asked only until service mode is reached; a later initialisation goes straight to the prompt.
  if (cfg_.askServiceMode && !serviceMode_) {
    ++n_.serviceQuestions;
    state_ = State::AwaitService;
    reply('?');
  } else {
    reply('>');
  }
}

void PontoCore::answerRead() {
  // Refused reads count too, so they shift which read the "every n-th" faults hit.
  ++n_.readCommands;
  const long addr = Hex4(field_), count = Hex4(field2_);
  // The count is known to be positive before it is cast to an unsigned type.
  if (!initDone_ || !radioReady() || addr < PromBase || count < 1 || static_cast<std::size_t>(count) > MaxReadCount ||
      static_cast<std::size_t>(addr - PromBase + count) > PromSize) {
    reply('Q');
    return;
  }
  // Comes after the checks: a muted box still answers a bad request with Q.
  if (cfg_.muteRead) return;
  if (cfg_.loseReadEvery > 0 && n_.readCommands % cfg_.loseReadEvery == 0) {
    ++n_.readsLost;
    return;
  }
  std::string answer;
  for (long i = 0; i < count; ++i) answer += Hex2(prom_[static_cast<std::size_t>(addr - PromBase + i)]) + " ";
  if (cfg_.garbleReadEvery > 0 && n_.readCommands % cfg_.garbleReadEvery == 0) {
    // One digit of a pair lost: the pairs after it slip by one character.
    const std::size_t pair = static_cast<std::size_t>(n_.readCommands) % static_cast<std::size_t>(count);
    // Each byte takes three characters, two digits and a blank. On read 5 with count 16, pair 5
    // starts at 15 and its second digit, at 16, goes.
    answer.erase(pair * 3 + 1, 1);
    ++n_.readsGarbled;
  }
  reply(cfg_.lineEnd ? answer + "\r\n>" : answer);
}

// Returns the fault, or an empty text with the decoded record in bytes, which must come in empty.
// The tests run in an order that lets each rely on the ones before.
std::string PontoCore::checkRecord(std::vector<std::uint8_t>& bytes) const {
  const std::string& f = field_;
  if (f.size() % 2 || f.size() > MaxField) return "digits";
  for (std::size_t i = 0; i < f.size(); i += 2) {
    const int hi = Hex(f[i]), lo = Hex(f[i + 1]);
    if (hi < 0 || lo < 0) return "digits";
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  // Eight bytes of head and one check byte are the least, and the fields below are read from them.
  if (bytes.size() < 9) return "length";
  // Count and address have their low byte first. With 16 data bytes, byte 0 must be 20 and the
  // record 25 bytes long.
  const std::size_t count = bytes[6] | (bytes[7] << 8);
  if (bytes[0] != count + 4 || bytes.size() != count + 9) return "length";
  if (bytes[1] != 0xA0 || bytes[2] != 0x00 || bytes[3] != 0x00) return "kind";
  const std::size_t addr = bytes[4] | (bytes[5] << 8);
  if (count == 0 || count > 16) return "count";
  // The lower bound is tested first, as the unsigned subtraction would wrap below PromBase.
  if (addr < PromBase || addr - PromBase + count > PromSize) return "address";
  // The check byte brings the sum to 0 modulo 256: if the others add up to 1F4H, it must be 0CH.
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  if (sum != 0) return "check";
  return {};
}

void PontoCore::takeRecord() {
  if (cfg_.silentAfter >= 0 && n_.recordsGood >= cfg_.silentAfter) {
    silent_ = true;  // gone quiet: takes nothing more and says nothing
    return;
  }
  // Numbers count from 0 and include refused records, so a repeated record gets a new number.
  const int number = n_.recordsGood + n_.recordsBad;
  std::vector<std::uint8_t> bytes;
  std::string fault = !initDone_     ? "before the initialisation"
                      : !radioReady() ? "the radio is not in service mode"
                                      : checkRecord(bytes);
  // With badEvery 4, records 3 and 7 are refused even though they are valid.
  if (fault.empty() && cfg_.badEvery > 0 && (number + 1) % cfg_.badEvery == 0) fault = "refused on request";
  if (!fault.empty()) {
    ++n_.recordsBad;
    // Only the first 16 faults keep their text; recordsBad goes on counting.
    if (faults_.size() < FaultsKept) faults_.push_back("record " + std::to_string(number) + ": " + fault);
    reply(cfg_.refusal);
    return;
  }
  // From here the address is an offset into the image; checkRecord has already held it and the
  // count within bounds.
  const std::size_t addr = (bytes[4] | (bytes[5] << 8)) - PromBase, count = bytes[6] | (bytes[7] << 8);
  std::copy_n(bytes.begin() + 8, count, prom_.begin() + static_cast<std::ptrdiff_t>(addr));
  // Record n starts at 0003H (n = 0) or at 16 n, whenever it is written.
  const std::size_t garbled = cfg_.garbleWrite == 0 ? 3 : 16 * static_cast<std::size_t>(std::max(cfg_.garbleWrite, 0));
  // garbleWrite 2 hits the record at offset 32. After garbleTimes hits, a rewrite of that record
  // lands intact.
  if (cfg_.garbleWrite >= 0 && addr == garbled && n_.recordsGarbled < cfg_.garbleTimes) {
    prom_[addr + count - 1] ^= 0x5A;  // the record's last byte lands wrong in the radio
    ++n_.recordsGarbled;
  }
  ++n_.recordsGood;
  // A garbled record is also counted as good and acknowledged, so only reading it back shows the
  // damage.
  reply('>');
}

std::string PontoCore::reportJson() const {
  std::string lines;
  // Every setting of the line is listed in order as two hex digits, repeats included.
  for (int l : lines_) lines += (lines.empty() ? "\"" : ", \"") + Hex2(l) + "\"";
  std::string faults;
  for (const auto& f : faults_) faults += (faults.empty() ? "\"" : ", \"") + f + "\"";
  char buf[2048];
  std::snprintf(buf, sizeof buf,
                "{\n  \"model\": \"%s\", \"lineParams\": [%s], \"lineOk\": %s,\n"
                "  \"initDialogues\": %d, \"controlBox\": %s, \"serviceQuestions\": %d, \"serviceAnswers\": \"%s\","
                " \"inServiceMode\": %s,\n"
                "  \"readCommands\": %d, \"readsLost\": %d, \"readsGarbled\": %d, \"recordsGood\": %d, \"recordsBad\": %d,"
                " \"recordsGarbled\": %d, \"faults\": [%s],\n"
                "  \"bytesReceived\": %ld, \"strayBytes\": %d, \"noiseBytes\": %d\n}\n",
                std::string(fp::xfer::NameOf(cfg_.model)).c_str(), lines.c_str(), lineOk() ? "true" : "false",
                n_.initDialogues, controlBox_ ? "true" : "false", n_.serviceQuestions, serviceAnswers_.c_str(),
                serviceMode_ ? "true" : "false", n_.readCommands, n_.readsLost, n_.readsGarbled, n_.recordsGood, n_.recordsBad, n_.recordsGarbled, faults.c_str(),
                n_.bytesReceived, n_.strayBytes, n_.noiseBytes);
  return buf;
}

}  // namespace pontosim
