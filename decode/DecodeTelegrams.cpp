// The telegrams of the personalities in use: tone system and group digit of each
// personality from the system bytes, each telegram's digits and tone system from its
// encoding, follow-ons and times from its list.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "codec/ActionBlock.h"
#include "codec/ListTiming.h"
#include "decode/DecodeActionBlock.h"
#include "decode/TelegramDigits.h"
#include "decode/TelegramMap.h"
#include "text/Convert.h"

namespace fp::dec {

namespace {

constexpr int HeaderBytes = 2;

std::size_t EncodingStart(const TelegramMap& m, int e) { return img::tel::Page + m.encodings[e].offset; }

// A list sequence the calculation left unwritten (its follow-on names no telegram in use).
bool Unwritten(const ListSequence& seq) {
  return seq.address == 0xFF && seq.timing == std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF};
}

// GRP: a group digit that every system byte of the personality allows; "N" when they all
// have their system's own high half, unless a decoder list marks a group digit (B1 1FH;
// FFH marks none).
void DecodeGroupDigit(DecodeWork& w, const TelegramMap& m, int j) {
  std::uint32_t choices = AnyGroup;
  std::size_t first = 0;
  for (int k = 0; k < TelegramCount; ++k) {
    const int e = m.encodingOf[j][k];
    if (e < 0) continue;
    const std::size_t at = EncodingStart(m, e) + 1;
    if (first == 0) first = at;
    choices &= GroupChoices(w.at(at));
    const int l = m.listOf[j][k];
    if (l < 0 || !IsDecoderKey(k)) continue;
    for (int p = 0; p < m.lists[l].count; ++p) {
      if (Unwritten(m.lists[l].seq[p])) continue;
      const std::uint8_t b1 = m.lists[l].seq[p].timing[1];
      if (b1 == DecoderGroupB1) choices &= ~NoGroupBit;
      if (b1 == DecoderNoGroupB1) choices &= NoGroupBit;
    }
  }
  if (choices == 0) {
    w.Finding(first, first, "personality " + Whole(j) + ": the group digits of its telegrams differ");
    return;
  }
  if (choices & NoGroupBit) return;  // "N", the default
  for (int g = 15; g >= 0; --g)
    if (choices & (1u << g)) {
      w.order.Sps[j].GRP = std::string(1, HexDigit(static_cast<unsigned>(g)));
      return;
    }
}

// True when a digit of the encoding is the decoder's "Z" (80H).
bool HasZ(const DecodeWork& w, const TelegramMap& m, int e) {
  if (e < 0) return false;
  const std::size_t start = EncodingStart(m, e), end = start + m.encodings[e].length;
  for (std::size_t at = start + HeaderBytes; at < end; ++at)
    if (w.at(at) == DecoderZCode) return true;
  return false;
}

// Whether action codes 1 and 2 (DEC, PDE) fit a BZV personality or another one (with SIL
// either way).
bool ActionCodesFit(const DecodeWork& w, const TelegramMap& m, int j, bool bzv) {
  const std::size_t block = img::action::Block(j);
  ActionFacts facts;
  facts.bzv = bzv;
  for (int k = 0; k < TelegramCount; ++k) facts.inUse[k] = m.encodingOf[j][k] >= 0;
  facts.decHasZ = HasZ(w, m, m.encodingOf[j][Tg::DEC]);
  facts.pdeHasZ = HasZ(w, m, m.encodingOf[j][Tg::PDE]);
  for (std::string_view sil : {"Y", "N"}) {
    facts.sil = sil;
    const ActionCodes codes = EncodeActionCodes(facts);
    if (w.at(block + ActionCodeBytes[0]) == codes.code[0] && w.at(block + ActionCodeBytes[1]) == codes.code[1])
      return true;
  }
  return false;
}

// The preamble byte of a sequence of TON "S" with the standard times, in a personality of
// `system` with the standard times.
std::uint8_t StandardPreamble(std::string_view system, bool plainDigits) {
  SpsSlot sps;
  sps.TON = system;
  sps.PRE = "S";
  sps.DUR = "S";
  sps.PAU = "0";
  return EncodeEncoderTiming(Telegram{}, sps, plainDigits, [](std::string_view, std::string_view) { return 0.0; })[0];
}

// What the lists tell of the personality's tone system. BYE and DTM send DTM with TON "S";
// named as a follow-on of another encoder list they are timed as the personality's own
// system: B1 below the DTM pause bytes (50H on) is that system's. The other way round, a
// telegram of another system named in a BYE or DTM list and timed as DTM has TON "S" there:
// the personality's system is its own. In a decoder list BYE and DTM are recognised as the
// personality's system too.
struct ListedSystem {
  std::optional<std::uint8_t> ownB1, ownDecoderB1;
  std::optional<std::string_view> own;
  // Preamble bytes of BYE and DTM timed as the personality's system in another list, where
  // their own list sends the standard preamble: the system whose standard preamble they are
  // is the likelier one of two that its telegrams name as often.
  std::vector<std::uint8_t> followOnPreambles;
  int PreamblesFitting(std::string_view system) const {
    int n = 0;
    for (std::uint8_t b0 : followOnPreambles) n += b0 == StandardPreamble(system, false);
    return n;
  }
  bool Fits(std::string_view system, std::string_view grp) const {
    return (!ownB1 || EncoderSystemB1(system) == ownB1) && (!own || system == *own) &&
           (!ownDecoderB1 || DecoderSystemB1(system, grp) == *ownDecoderB1);
  }
};
ListedSystem SystemOfLists(const DecodeWork& w, const TelegramMap& m, int j) {
  ListedSystem out;
  for (int k = 0; k < TelegramCount; ++k) {
    const int l = m.listOf[j][k];
    if (l < 0 || m.encodingOf[j][k] < 0) continue;
    const ListEntry& e = m.lists[l];
    for (int p = 1; p < e.count; ++p) {
      int owner = j, key = k;
      const int enc = m.EncodingAt(e.seq[p].address);
      if (!m.Owner(enc, owner, key) || owner != j || IsPlainDigitKey(key) == IsPlainDigitKey(k)) continue;
      const auto system = ToneSystemOfByte(w.at(EncodingStart(m, enc) + 1));
      const std::uint8_t b1 = e.seq[p].timing[1];
      if (!system) continue;
      if (IsDecoderKey(k)) {
        if (*system == "DTM") out.ownDecoderB1 = b1;
        continue;
      }
      if (!IsPlainDigitKey(k) && *system == "DTM" && b1 < DtmPauseBase) {
        out.ownB1 = b1;
        const int own = m.listOf[j][key];
        if (own >= 0 && m.lists[own].count > 0 && m.lists[own].seq[0].timing[0] == StandardPreamble("DTM", true))
          out.followOnPreambles.push_back(e.seq[p].timing[0]);
      }
      if (IsPlainDigitKey(k) && *system != "DTM" && *system != "N" && b1 >= DtmPauseBase && b1 != EncoderSystemB1(*system))
        out.own = *system;
    }
  }
  return out;
}

// TON: the system most of its telegrams use (BYE and DTM aside) among those that fit the
// action codes of DEC and PDE, which tell BZV from the others.
void DecodeToneSystem(DecodeWork& w, const TelegramMap& m, int j) {
  SpsSlot& sps = w.order.Sps[j];
  std::map<std::string_view, int> votes;
  for (int k = 0; k < TelegramCount; ++k) {
    const int e = m.encodingOf[j][k];
    if (e < 0 || IsPlainDigitKey(k)) continue;
    if (const auto s = ToneSystemOfByte(w.at(EncodingStart(m, e) + 1))) ++votes[*s];
  }
  const bool bzvFits = ActionCodesFit(w, m, j, true), otherFits = ActionCodesFit(w, m, j, false);
  const ListedSystem listed = SystemOfLists(w, m, j);
  if (listed.own) votes.try_emplace(*listed.own, 0);
  std::string_view best = "N";
  int most = -1;
  const int preambles = static_cast<int>(listed.followOnPreambles.size()) + 1;
  for (const auto& [name, n] : votes) {
    const int score = n * preambles + listed.PreamblesFitting(name);
    if (score > most && listed.Fits(name, sps.GRP.view()) && (name == "BZV" ? bzvFits || !otherFits : otherFits || !bzvFits))
      best = name, most = score;
  }
  if (bzvFits && !otherFits) best = "BZV";
  if (otherFits && !bzvFits && best == "BZV") best = "N";
  sps.TON = best;
}

DigitCoding CodingOf(const SpsSlot& sps, int k) {
  DigitCoding how;
  how.side = IsDecoderKey(k) ? TelegramSide::Decoder : TelegramSide::Encoder;
  how.zCode = ZCode(k, sps);
  how.plainDigits = IsPlainDigitKey(k);
  how.starHash = k == Tg::BYE;
  return how;
}

void DecodeTelegram(DecodeWork& w, const TelegramMap& m, int j, int k) {
  SpsSlot& sps = w.order.Sps[j];
  Telegram& t = sps.Tel[k];
  const int e = m.encodingOf[j][k];
  const std::size_t start = EncodingStart(m, e);
  const int count = w.at(start);
  const std::uint8_t sys = w.at(start + 1);
  const auto s = ToneSystemOfByte(sys);
  if (!s) w.Finding(start + 1, start + 1, "personality " + Whole(j) + ", " + std::string(TelegramKeys[k]) + ": system byte " + HexText(sys) + " names no tone system");
  const std::string_view name = s.value_or("N");
  const std::string_view standard = IsPlainDigitKey(k) ? std::string_view("DTM") : sps.TON.view();
  t.TON = name == standard ? std::string_view("S") : name;

  const DigitCoding how = CodingOf(sps, k);
  std::size_t at = start + HeaderBytes;
  t.Dig[0] = "";  // in use, even with no digits
  for (int d = 0; d < count; ++d) {
    const std::uint8_t code = w.at(at);
    std::optional<std::string> text;
    const bool plug = IsPlugPair(code, w.at(at + 1), how);
    text = plug ? PlugDigitText(code, how) : DigitText(code, how);
    if (!text) {
      w.Finding(at, at + (plug ? 1 : 0), "personality " + Whole(j) + ", " + std::string(TelegramKeys[k]) + ": digit code " + HexText(code) + " has no digit text");
      text = "0";
    }
    t.Dig[d] = *text;
    at += plug ? 2 : 1;
  }
}

// The encoder sequences seen of each telegram of a personality so far: whether the list sent
// plain digits, and the sequence's timing bytes.
using SequencesSeen = std::map<int, std::vector<std::pair<bool, SequenceTiming>>>;

// A time (PRE or DUR) that gives every sequence seen of the telegram, where the one just read
// and the one before each give only their own: a telegram sent in lists of two tone systems
// keeps both (BEE's 10H + PRE modulo 256 and DTM's PRE / 10: 1435 gives ABH and 144).
void FitEverySequence(Telegram& u, const SpsSlot& sps, const std::vector<std::pair<bool, SequenceTiming>>& seen,
                      const TimingValue& number) {
  const auto fits = [&](const Telegram& t) {
    for (const auto& [plain, timing] : seen)
      if (EncodeEncoderTiming(t, sps, plain, number) != timing) return false;
    return true;
  };
  if (fits(u)) return;
  std::vector<long> candidates;
  for (const auto& [plain, timing] : seen) {
    // A burst system's PRE as its byte gives it back, and the values 256 apart that give the same.
    const std::string burst = DecodeEncoderTiming("BEE", timing).pre;
    const long low = burst == "S" ? 0 : std::atol(burst.c_str());
    for (long k = 0; k < 24; ++k) candidates.push_back(low + 256 * k);
    for (const std::uint8_t tens : {timing[0], timing[2]})
      for (long d = -5; d < 5; ++d) candidates.push_back(10L * tens + d);
  }
  // The plainest first: whole tens, then the smaller.
  std::sort(candidates.begin(), candidates.end(), [](long a, long b) {
    return std::pair{a % 10 != 0, a} < std::pair{b % 10 != 0, b};
  });
  for (auto field : {&Telegram::PRE, &Telegram::DUR}) {
    Telegram t = u;
    for (const long v : candidates) {
      if (v < 0) continue;
      t.*field = Whole(v);
      if (fits(t)) {
        u = t;
        return;
      }
    }
  }
  // One field alone does not do it: both at once.
  for (const long pre : candidates) {
    if (pre < 0) continue;
    for (const long dur : candidates) {
      if (dur < 0) continue;
      Telegram t = u;
      t.PRE = Whole(pre);
      t.DUR = Whole(dur);
      if (fits(t)) {
        u = t;
        return;
      }
    }
  }
}

// The times of an encoder sequence go to the telegram that is sent in it.
void DecodeSequenceTimes(DecodeWork& w, int key, SpsSlot& sps, const ListSequence& seq,
                         bool plainDigits, std::size_t at, SequencesSeen& seen) {
  Telegram& u = sps.Tel[key];
  // In a BYE or DTM list a follow-on of TON "S" is timed as DTM (B1 the pause byte 50H + PAU);
  // one timed as the personality's tone system names that system itself.
  if (plainDigits && u.TON == "S" && sps.TON != "DTM" && seq.timing[1] == EncoderSystemB1(sps.TON.view()))
    u.TON = sps.TON;
  // The other way round: BYE or DTM (TON "S" sends DTM in their own lists) as a follow-on of
  // another list is timed as the personality's system; one timed otherwise names DTM itself.
  if (!plainDigits && IsPlainDigitKey(key) && u.TON == "S" && sps.TON != "DTM" &&
      seq.timing[1] != EncoderSystemB1(sps.TON.view()))
    u.TON = "DTM";
  const std::string_view sys = ToneSystemOf(u, sps, plainDigits);
  const EncoderTimes t = DecodeEncoderTiming(sys, seq.timing);
  if (sys == "DTM") {
    if (!t.pau) w.Finding(at + 2, at + 2, "DTM pause byte " + HexText(seq.timing[1]) + " is below 50H");
    else sps.PAU = *t.pau;
  }
  // A time that gives these bytes as well (from another list naming the same telegram)
  // stays: "S" of a DTM sequence sends what 100 does, a list of another system tells them
  // apart.
  const auto number = [](std::string_view text, std::string_view) {
    double v = 0;
    ValuErrConvert(text, v);
    return v;
  };
  Telegram fresh = u;
  fresh.PRE = t.pre;
  if (t.dur) fresh.DUR = *t.dur;
  for (auto field : {&Telegram::PRE, &Telegram::DUR}) {
    Telegram old = fresh;
    old.*field = u.*field;
    if (EncodeEncoderTiming(old, sps, plainDigits, number) == seq.timing) fresh = old;
  }
  auto& mine = seen[key];
  mine.push_back({plainDigits, seq.timing});
  FitEverySequence(fresh, sps, mine, number);
  u = fresh;
}

// POS from the position bytes of the decoder sequences that carry one.
void DecodePositions(DecodeWork& w, SpsSlot& sps, const std::vector<std::pair<std::uint8_t, std::uint8_t>>& seen) {
  if (seen.empty()) return;
  bool allNone = true;
  std::string pos;
  for (auto [b0, b1] : seen) {
    allNone = allNone && b0 == PositionMask("N", b1);
    for (char digit : PositionDigits(b0, b1))
      if (pos.find(digit) == std::string::npos) pos += digit;
  }
  std::sort(pos.begin(), pos.end());
  sps.POS = allNone ? std::string("N") : pos.empty() ? std::string("0") : pos;
  for (auto [b0, b1] : seen)
    if (PositionMask(sps.POS.view(), b1) != b0) {
      w.Finding(img::TelLists, img::TelLists, "the position bytes of the decoder lists fit no positions of the group digit");
      return;
    }
}

void DecodeLists(DecodeWork& w, const TelegramMap& m, int j) {
  SpsSlot& sps = w.order.Sps[j];
  std::vector<std::pair<std::uint8_t, std::uint8_t>> positions;
  SequencesSeen seen;
  for (int k = 0; k < TelegramCount; ++k) {
    const int l = m.listOf[j][k];
    if (l < 0 || m.encodingOf[j][k] < 0) continue;
    const ListEntry& e = m.lists[l];
    Telegram& t = sps.Tel[k];
    for (int p = 0; p < e.count; ++p) {
      const std::size_t at = img::tel::ListPage + e.offset + 1 + 4 * p;
      int owner = j, key = k;
      if (p > 0 && Unwritten(e.seq[p])) {
        // The calculation leaves a sequence unwritten when its follow-on names no telegram in
        // use ("Telegram not defined!"); DTM can never be named, so it gives the same.
        (p == 1 ? t.Fol1 : t.Fol2) = "DTM";
        continue;
      }
      if (p > 0 && !(m.Owner(m.EncodingAt(e.seq[p].address), owner, key) && owner == j)) {
        w.Finding(at, at, "personality " + Whole(j) + ", " + std::string(TelegramKeys[k]) + ": follow-on " + Whole(p) + " names no telegram of this personality");
        continue;
      }
      if (p == 1) t.Fol1 = TelegramKeys[key];
      if (p == 2) t.Fol2 = TelegramKeys[key];
      Telegram& u = sps.Tel[key];
      if (!IsDecoderKey(k)) {
        DecodeSequenceTimes(w, key, sps, e.seq[p], IsPlainDigitKey(k), at, seen);
        continue;
      }
      // BYE or DTM of TON "S" in a decoder list is read as the personality's system; one
      // whose B1 is DTM's names DTM itself.
      const std::uint8_t b1 = e.seq[p].timing[1];
      if (IsPlainDigitKey(key) && u.TON == "S" && sps.TON != "DTM" && b1 == DecoderSystemB1("DTM", sps.GRP.view()) &&
          b1 != DecoderSystemB1(sps.TON.view(), sps.GRP.view()))
        u.TON = "DTM";
      if (k != Tg::CLD && k != Tg::ADE && ToneSystemOf(u, sps, false) != "DTM")
        positions.push_back({e.seq[p].timing[0], b1});
    }
  }
  DecodePositions(w, sps, positions);
}

// A BZV personality drops a decoder telegram equal to an earlier one; the image keeps only
// different ones, so telegrams that came out equal get durations of their own (a decoder's
// duration leaves no other trace).
void KeepBzvDecodersApart(SpsSlot& sps) {
  if (sps.TON != "BZV") return;
  const std::pair<int, int> pairs[] = {{Tg::DEC, Tg::PDE}, {Tg::DEC, Tg::CLD}, {Tg::PDE, Tg::CLD},
                                       {Tg::DEC, Tg::ADE}, {Tg::PDE, Tg::ADE}};
  int n = 0;
  for (auto [a, b] : pairs)
    if (sps.Tel[a].InUse() && sps.Tel[b].InUse() && TelegramsEqual(sps.Tel[a], sps.Tel[b]))
      sps.Tel[b].DUR = Whole(10L * ++n);
}

// A BZV personality whose DEC or PDE names a later decoder telegram drops that one as its
// duplicate (it equals itself); the named telegram's digits are then sent with "N" for its
// first digit and without the last one, which the action code still shows when it is a "Z".
// Such a telegram comes back as that reference, the named telegram holding its digits.
void KeepDroppedReference(DecodeWork& w, const TelegramMap& m, int j) {
  SpsSlot& sps = w.order.Sps[j];
  if (sps.TON != "BZV") return;
  const std::uint8_t nCode = EncodeDigit("N", TelegramSide::Decoder, 0, false).bytes[0];
  const std::size_t block = img::action::Block(j);
  struct Named {
    int key;
    std::array<int, 3> partners;
  };
  for (const Named& n : {Named{Tg::DEC, {Tg::PDE, Tg::CLD, Tg::ADE}}, Named{Tg::PDE, {Tg::CLD, Tg::ADE, -1}}}) {
    const int e = m.encodingOf[j][n.key];
    if (e < 0 || w.at(EncodingStart(m, e)) == 0 || w.at(EncodingStart(m, e) + HeaderBytes) != nCode) continue;
    ActionFacts facts;
    facts.bzv = true;
    for (int k = 0; k < TelegramCount; ++k) facts.inUse[k] = sps.Tel[k].InUse();
    facts.sil = sps.SIL.view();
    facts.decHasZ = facts.pdeHasZ = true;
    const int code = n.key == Tg::DEC ? 0 : 1;
    const bool z = w.at(block + ActionCodeBytes[static_cast<std::size_t>(code)]) == EncodeActionCodes(facts).code[static_cast<std::size_t>(code)];
    Telegram& t = sps.Tel[n.key];
    const int count = DigitsCounted(t);
    if (z && std::find(t.Dig.begin(), t.Dig.end(), "Z") != t.Dig.end()) continue;
    if (count >= DigitCount) continue;
    for (int b : n.partners) {
      if (b < 0 || sps.Tel[b].InUse()) continue;
      Telegram& named = sps.Tel[b];
      named = t;
      // Dropped, its first digit sends as "N", its last one is counted but not sent.
      named.Dig[0] = "X";
      named.Dig[static_cast<std::size_t>(count)] = z ? "Z" : "0";
      t = Telegram{};
      t.Dig[0] = TelegramKeys[b];
      break;
    }
  }
}

}  // namespace

void DecodeTelegrams(DecodeWork& w) {
  const TelegramMap m = MapTelegrams(w);
  for (int j = 0; j < SpsCount; ++j) {
    SpsSlot& sps = w.order.Sps[j];
    sps.SPS = m.used[j] ? "Y" : "N";
    if (!m.used[j]) continue;
    DecodeGroupDigit(w, m, j);
    DecodeToneSystem(w, m, j);
    for (int k = 0; k < TelegramCount; ++k)
      if (m.encodingOf[j][k] >= 0) DecodeTelegram(w, m, j, k);
    DecodeLists(w, m, j);
    DecodeActionBlock(w, j);
    KeepBzvDecodersApart(sps);
    KeepDroppedReference(w, m, j);
  }
  if (!m.used[0])
    w.Finding(img::action::PtrBlock(0), img::action::PtrBlock(0) + 1, "personality 0 has no block; an order file always keeps it in use");
  w.NotInImage("base set-up (BAS) and the standard times of each personality (PRE, DUR): the telegrams carry their own");
}

}  // namespace fp::dec
