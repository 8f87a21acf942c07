// Reading the telegram page (0500H on) and the list page (0601H on), and giving every
// encoding and list entry its telegram.
//
// The lists of a personality in use name the encodings of its listed telegrams, and the
// action block names the lists. The telegrams without a list of their own (STF, TTF, FTF,
// SDE, TDE, FDE) lie in the gaps between those encodings, in the calculation's order; a
// follow-on reference tells which personality such an encoding belongs to.
#include "decode/TelegramMap.h"

#include <algorithm>
#include <set>

#include "codec/ActionBlock.h"
#include "decode/TelegramDigits.h"

namespace fp::dec {

namespace {

constexpr int MaxDigits = DigitCount;
constexpr int PageRoom = img::TelLists - img::tel::Page;    // 256 bytes
constexpr int ListEnd = img::BakTable - img::tel::ListPage;  // lists stop at the BAK table
constexpr int HeaderBytes = 2;                               // count and system byte
constexpr int SequenceBytes = 4;

// Telegram page order of one personality (the order of the calculation's encoding).
constexpr std::array<int, TelegramCount> PageOrder = {
    Tg::ENC, Tg::SNC, Tg::TOF, Tg::TOE, Tg::TNC, Tg::AC1, Tg::AC2, Tg::AC3, Tg::HUT, Tg::BYE, Tg::DTM,
    Tg::STF, Tg::TTF, Tg::FTF, Tg::DEC, Tg::PDE, Tg::CLD, Tg::ADE, Tg::SDE, Tg::TDE, Tg::FDE};

namespace b = img::action::blk;

bool HasOwnList(int key) {
  return std::any_of(ListBytes.begin(), ListBytes.end(), [&](const ListByte& l) { return l.telegram == key; });
}

std::vector<PageEncoding> ReadPage(const DecodeWork& w) {
  std::vector<PageEncoding> out;
  const DigitCoding anyCoding;  // plug digits are told by their second byte F1H
  int at = 0;
  while (at + HeaderBytes <= PageRoom) {
    const int count = w.at(img::tel::Page + at);
    if (count > MaxDigits) break;
    int length = HeaderBytes;
    for (int d = 0; d < count; ++d) {
      const std::size_t pos = img::tel::Page + at + length;
      length += IsPlugPair(w.at(pos), w.at(pos + 1), anyCoding) ? 2 : 1;
    }
    out.push_back({at, length});
    at += length;
  }
  return out;
}

std::vector<ListEntry> ReadLists(const DecodeWork& w) {
  std::vector<ListEntry> out;
  int at = img::tel::ListFirst - img::tel::ListPage;
  while (at < ListEnd) {
    ListEntry e;
    e.offset = at;
    e.count = w.at(img::tel::ListPage + at);
    if (e.count < 1 || e.count > 3) break;
    for (int p = 0; p < e.count; ++p) {
      const std::size_t s = img::tel::ListPage + at + 1 + SequenceBytes * p;
      e.seq[p] = {w.at(s), {w.at(s + 1), w.at(s + 2), w.at(s + 3)}};
    }
    out.push_back(e);
    at += 1 + SequenceBytes * e.count;
  }
  return out;
}

int ListAt(const TelegramMap& m, int offset) {
  for (std::size_t i = 0; i < m.lists.size(); ++i)
    if (m.lists[i].offset == offset) return static_cast<int>(i);
  return -1;
}

// The list entries of the personalities in use, by the list bytes of their blocks. TOE's
// list is not in the block when TOF has one: it is the entry after TOF's that no block names.
void AssignLists(DecodeWork& w, TelegramMap& m) {
  std::set<int> named;
  for (int j = 0; j < SpsCount; ++j)
    if (m.used[j])
      for (const ListByte& l : ListBytes) named.insert(w.at(img::action::Block(j) + l.at));
  for (int j = 0; j < SpsCount; ++j) {
    if (!m.used[j]) continue;
    const std::size_t block = img::action::Block(j);
    const bool tofListed = w.at(block + b::ListTof) != 0;
    int next = 0;
    for (const ListByte& l : ListBytes) {
      if (l.telegram == Tg::TOE && tofListed) {
        if (next < static_cast<int>(m.lists.size()) && !named.count(m.lists[next].offset))
          m.listOf[j][l.telegram] = next++;
        continue;
      }
      const std::uint8_t lb = w.at(block + l.at);
      if (lb == 0) continue;
      const int e = ListAt(m, lb);
      if (e < 0) {
        w.Finding(block + l.at, block + l.at,
                  "personality " + Whole(j) + ": the list of " + std::string(TelegramKeys[l.telegram]) + " is not in the list page");
        continue;
      }
      m.listOf[j][l.telegram] = e;
      next = e + 1;
    }
  }
}

// The encodings of the listed telegrams: the first sequence of a list is the telegram itself.
void AnchorEncodings(DecodeWork& w, TelegramMap& m) {
  for (int j = 0; j < SpsCount; ++j)
    for (int k = 0; k < TelegramCount; ++k) {
      const int l = m.listOf[j][k];
      if (l < 0) continue;
      const ListEntry& e = m.lists[l];
      const int enc = m.EncodingAt(e.seq[0].address);
      if (enc < 0) {
        const std::size_t at = img::tel::ListPage + e.offset + 1;
        w.Finding(at, at, "personality " + Whole(j) + ": " + std::string(TelegramKeys[k]) + " names no telegram of the telegram page");
        continue;
      }
      m.encodingOf[j][k] = enc;
    }
}

struct Place {
  int sps, key;
};

// Who names an encoding as a follow-on: the personality and whether from a decoder's list.
struct Naming {
  int sps = -1;
  bool fromDecoder = false;
};

// True when every digit of the encoding has a text for a telegram of that key.
bool Decodes(const DecodeWork& w, const PageEncoding& e, int key) {
  DigitCoding how;
  how.side = IsDecoderKey(key) ? TelegramSide::Decoder : TelegramSide::Encoder;
  how.zCode = ZCode(key, SpsSlot{});
  how.plainDigits = IsPlainDigitKey(key);
  std::size_t at = img::tel::Page + e.offset + HeaderBytes;
  const std::size_t end = img::tel::Page + e.offset + e.length;
  while (at < end) {
    const bool plug = IsPlugPair(w.at(at), w.at(at + 1), how);
    if (!(plug ? PlugDigitText(w.at(at), how) : DigitText(w.at(at), how))) return false;
    at += plug ? 2 : 1;
  }
  return true;
}

// The cheapest way to put the encodings of a gap on its free places, in order: a place of
// another personality than the one that names the encoding cannot be taken, a place whose
// digits do not decode costs much, a place of the other side than the naming list a little,
// a place whose personality's listed telegrams show another group digit cannot be taken;
// among equal ways the earliest places. Small gaps only: larger ones go greedily.
struct GapFit {
  const DecodeWork& w;
  const TelegramMap& m;
  const std::vector<Place>& places;
  const std::vector<int>& enc;
  const std::vector<Naming>& naming;
  std::vector<int> pick, best;
  double bestCost = 1e18;

  static constexpr double Impossible = 1e9, Undecodable = 100, OtherSide = 1, Late = 0.001, Left = 1000;

  double Cost(int i, int q) const {
    const Naming& n = naming[enc[i]];
    const Place& p = places[q];
    // Another personality's follow-on, or another group digit: not this personality's telegram.
    if ((n.sps >= 0 && p.sps != n.sps) || !GroupFits(p.sps, enc[i])) return Impossible;
    double c = Late * q;
    if (!Decodes(w, m.encodings[enc[i]], p.key)) c += Undecodable;
    if (n.sps >= 0 && n.fromDecoder != IsDecoderKey(p.key)) c += OtherSide;
    return c;
  }
  // The encoding's system byte allows a group digit its personality's listed telegrams allow.
  bool GroupFits(int j, int e) const {
    const std::uint8_t sys = w.at(img::tel::Page + m.encodings[e].offset + 1);
    return (m.listedGroups[j] & GroupChoices(sys)) != 0;
  }
  // groups: what the listed telegrams and the encodings placed so far allow each personality.
  void Search(std::size_t i, int from, double cost, std::array<std::uint32_t, SpsCount> groups) {
    if (cost >= bestCost) return;
    if (i == enc.size()) {
      bestCost = cost;
      best = pick;
      return;
    }
    for (int q = from; q < static_cast<int>(places.size()); ++q) {
      const double c = Cost(static_cast<int>(i), q);
      if (c >= Impossible) continue;
      const int j = places[static_cast<std::size_t>(q)].sps;
      auto placed = groups;
      placed[j] &= GroupChoices(w.at(img::tel::Page + m.encodings[enc[i]].offset + 1));
      if (placed[j] == 0) continue;
      pick[i] = q;
      Search(i + 1, q + 1, cost + c, placed);
    }
    pick[i] = -1;
    Search(i + 1, from, cost + Left, groups);
  }
};

constexpr std::size_t SmallGap = 8;

void FillGap(DecodeWork& w, TelegramMap& m, const std::vector<Place>& places, int from, int to,
             const std::vector<Naming>& naming) {
  std::vector<int> enc;
  for (int e = from; e < to; ++e) enc.push_back(e);
  std::vector<int> chosen(enc.size(), -1);
  GapFit fit{w, m, places, enc, naming, std::vector<int>(enc.size(), -1), {}};
  if (enc.size() <= SmallGap && places.size() <= 2 * SmallGap) {
    fit.Search(0, 0, 0, m.listedGroups);
    if (!fit.best.empty()) chosen = fit.best;
  } else {
    // In order, each on the first place left whose digits it decodes in (a decoder telegram
    // with a "Z" is no encoder telegram), else on the first that can hold it at all.
    std::size_t p = 0;
    for (std::size_t i = 0; i < enc.size() && p < places.size(); ++i) {
      const auto first = [&](double below) {
        std::size_t q = p;
        while (q < places.size() && fit.Cost(static_cast<int>(i), static_cast<int>(q)) >= below) ++q;
        return q;
      };
      std::size_t q = first(GapFit::Undecodable);
      if (q == places.size()) q = first(GapFit::Impossible);
      if (q < places.size()) chosen[i] = static_cast<int>(q), p = q + 1;
    }
  }
  for (std::size_t i = 0; i < enc.size(); ++i) {
    if (chosen[i] >= 0) {
      const Place& p = places[static_cast<std::size_t>(chosen[i])];
      m.encodingOf[p.sps][p.key] = enc[i];
      // Later gaps of the personality keep to the group digits this one allows.
      const std::uint32_t placed = m.listedGroups[p.sps] & GroupChoices(w.at(img::tel::Page + m.encodings[enc[i]].offset + 1));
      if (placed != 0) m.listedGroups[p.sps] = placed;
      continue;
    }
    const PageEncoding& e = m.encodings[enc[i]];
    w.Finding(img::tel::Page + e.offset, img::tel::Page + e.offset + e.length - 1,
              "a telegram that no personality in use can hold (an order file keeps the telegrams of personalities in use only)");
  }
}

// Which personality names each encoding as a follow-on, and from which side.
std::vector<Naming> FollowOnNaming(const TelegramMap& m) {
  std::vector<Naming> naming(m.encodings.size());
  for (int j = 0; j < SpsCount; ++j)
    for (int k = 0; k < TelegramCount; ++k) {
      if (m.listOf[j][k] < 0) continue;
      const ListEntry& e = m.lists[m.listOf[j][k]];
      for (int p = 1; p < e.count; ++p) {
        const int enc = m.EncodingAt(e.seq[p].address);
        if (enc >= 0) naming[enc] = {j, IsDecoderKey(k)};
      }
    }
  return naming;
}

void FindListedGroups(const DecodeWork& w, TelegramMap& m) {
  for (int j = 0; j < SpsCount; ++j) {
    m.listedGroups[j] = AnyGroup;
    for (int k = 0; k < TelegramCount; ++k)
      if (m.listOf[j][k] >= 0 && m.encodingOf[j][k] >= 0)
        m.listedGroups[j] &= GroupChoices(w.at(img::tel::Page + m.encodings[m.encodingOf[j][k]].offset + 1));
    if (m.listedGroups[j] == 0) m.listedGroups[j] = AnyGroup;  // a finding of the group step
  }
}

void AssignUnlisted(DecodeWork& w, TelegramMap& m) {
  const std::vector<Naming> owner = FollowOnNaming(m);
  std::vector<Place> free;
  int next = 0;
  for (int j = 0; j < SpsCount; ++j) {
    if (!m.used[j]) continue;
    for (int k : PageOrder) {
      if (!HasOwnList(k)) {
        free.push_back({j, k});
        continue;
      }
      const int anchor = m.encodingOf[j][k];
      if (anchor < 0) continue;
      if (anchor < next) {
        w.Finding(img::tel::Page + m.encodings[anchor].offset, img::tel::Page + m.encodings[anchor].offset,
                  "personality " + Whole(j) + ": " + std::string(TelegramKeys[k]) + " stands out of the calculation's order");
        continue;
      }
      FillGap(w, m, free, next, anchor, owner);
      free.clear();
      next = anchor + 1;
    }
  }
  FillGap(w, m, free, next, static_cast<int>(m.encodings.size()), owner);
}

}  // namespace

bool IsDecoderKey(int key) { return key >= Tg::DEC; }

std::uint32_t GroupChoices(std::uint8_t systemByte) {
  const int high = systemByte >> 4;
  return (1u << high) | (high == DefaultHighHalf(systemByte) ? NoGroupBit : 0);
}

bool IsPlainDigitKey(int key) { return key == Tg::BYE || key == Tg::DTM; }

int TelegramMap::EncodingAt(int offset) const {
  for (std::size_t i = 0; i < encodings.size(); ++i)
    if (encodings[i].offset == offset) return static_cast<int>(i);
  return -1;
}

bool TelegramMap::Owner(int encoding, int& sps, int& key) const {
  for (int j = 0; j < SpsCount; ++j)
    for (int k = 0; k < TelegramCount; ++k)
      if (encodingOf[j][k] == encoding && encoding >= 0) {
        sps = j;
        key = k;
        return true;
      }
  return false;
}

TelegramMap MapTelegrams(DecodeWork& w) {
  TelegramMap m;
  for (int j = 0; j < SpsCount; ++j)
    m.used[j] = w.image.get16be(img::action::PtrBlock(j)) == PromImage::PointerWord(img::action::Block(j));
  m.encodings = ReadPage(w);
  m.lists = ReadLists(w);
  AssignLists(w, m);
  AnchorEncodings(w, m);
  FindListedGroups(w, m);
  AssignUnlisted(w, m);
  return m;
}

}  // namespace fp::dec
