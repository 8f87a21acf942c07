// Where the ledger is, opening it, and the texts of its records.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "image/PromImage.h"
#include "image/RadioIdentity.h"
#include "ledger/Connection.h"

namespace fp::ledger {
namespace {

constexpr std::string_view Kinds[] = {"read", "backup", "write"};
constexpr std::string_view Outcomes[] = {"begun", "done", "verified", "failed", "interrupted"};

// Two BCD digits, or -1 when the byte holds none.
int FromBcd(std::uint8_t b) {
  if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
  return (b >> 4) * 10 + (b & 0x0F);
}

}  // namespace

std::string_view KindText(Kind k) { return Kinds[static_cast<int>(k)]; }
std::string_view OutcomeText(Outcome o) { return Outcomes[static_cast<int>(o)]; }
std::optional<Kind> KindFromText(std::string_view s) {
  for (int i = 0; i < 3; ++i)
    if (Kinds[i] == s) return static_cast<Kind>(i);
  return std::nullopt;
}
std::optional<Outcome> OutcomeFromText(std::string_view s) {
  for (int i = 0; i < 5; ++i)
    if (Outcomes[i] == s) return static_cast<Outcome>(i);
  return std::nullopt;
}

std::string DefaultLedgerPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const bool fromXdg = xdg && *xdg == '/', fromHome = !fromXdg && home && *home;
  // Made from its first piece and appended to: GCC 12 at -O3 takes a literal assigned to or
  // put before a string for an overlapping copy (-Wrestrict) where there is none.
  std::string path(fromXdg ? xdg : fromHome ? home : ".");
  if (fromHome) path.append("/.local/share");
  return path.append("/rzn6000/ledger.sqlite");
}

std::string LedgerSetting() {
  const char* s = std::getenv("RZN_LEDGER");
  return s && *s ? std::string(s) : DefaultLedgerPath();
}

bool IsOff(const std::string& setting) { return setting == "off" || setting == "OFF" || setting == "Off"; }

bool IsPostgres(const std::string& setting) {
  return setting.rfind("postgresql://", 0) == 0 || setting.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Ledger> OpenLedger(const std::string& setting) {
  if (IsOff(setting)) throw Error("the ledger is off (RZN_LEDGER=off)");
  return LedgerOver(IsPostgres(setting) ? OpenPostgres(setting) : OpenSqlite(setting));
}

void TakeIdentity(Record& r, std::span<const std::uint8_t> image) {
  if (image.size() < PromSize) return;
  const xfer::RadioIdentity id = xfer::IdentityOf(image);
  if (id.blank) return;
  char type[8];
  std::snprintf(type, sizeof type, "%02X %02X", id.type1, id.type2);
  r.radioType = type;
  // Bytes that are no character read "?"; blanks, 00H and FFH at the end are no part of it.
  std::string fnr;
  for (char ch : id.serial) fnr += (static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F) ? ch : '?';
  std::size_t keep = id.serial.size();
  while (keep > 0 && (id.serial[keep - 1] == ' ' || id.serial[keep - 1] == '\0' || id.serial[keep - 1] == '\xFF')) --keep;
  fnr.resize(std::min(keep, fnr.size()));
  r.fnr = fnr;
  r.prodYear = FromBcd(image[img::mfg::Year]);
  r.prodWeek = FromBcd(image[img::mfg::Week]);
}

void TakeRadioIdentity(Record& r, std::span<const std::uint8_t> radio) {
  Record seen;
  TakeIdentity(seen, radio);
  if (seen.fnr.empty() && seen.radioType.empty()) return;  // blank: it gets the image's
  if (seen.fnr == r.fnr && seen.radioType == r.radioType) return;
  r.imageType = std::exchange(r.radioType, seen.radioType);
  r.imageFnr = std::exchange(r.fnr, seen.fnr);
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace fp::ledger
