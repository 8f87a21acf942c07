// A fleet: the radios of one job, made from one template order and a table of what differs per
// radio. Its folder holds one order (.DTA) and one image (.OBJ) per row of the table and
// fleet.json, the list of the rows with the identity and SHA-256 digest of each image. The
// images are written once: a folder that holds a fleet is never made again (a changed template
// makes a new folder), and a transfer takes an image only while its bytes give its digest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/PromImage.h"

namespace fp::fleet {

inline constexpr std::string_view FleetFileName = "fleet.json";

struct FleetRow {
  std::size_t row = 0;   // the table's row, counted from 1 after the header row
  std::size_t line = 0;  // the line of the table it starts on
  std::string fnr;       // the serial number
  std::string type;      // the radio type (TYP)
  std::string order, image;  // file names in the folder; image "" when none was written
  std::string digest;        // SHA-256 of the image file, 64 hex digits
  std::string types;         // the type digits 07DEH-07DFH of the image, "66 64"
  std::vector<std::string> messages;  // "line 4, column 3 (TXF.3): ..." and the calculation's
  bool hasImage() const { return !image.empty(); }
};

struct Fleet {
  std::string dir;            // the folder, as given
  std::string name;           // the folder's own name: the fleet's name in the ledger
  std::string templateFile;   // as given to fleet make
  std::string templateDigest;
  std::string tableFile, tableDigest;
  std::string made;           // when, "2026-12-25 17:00:00" (UTC)
  std::vector<FleetRow> rows;

  // The row of a serial number (blanks, 00H and FFH at its end dropped; letters of any case).
  const FleetRow* rowOf(std::string_view serial) const;
};

// The serial number as the fleet compares it: trailing blanks, 00H and FFH dropped, upper case.
std::string SerialKey(std::string_view serial);

// The fleet file's text (JSON) and back.
std::string FleetJson(const Fleet& f);
// nullopt with why when the text is not a fleet file.
std::optional<Fleet> ParseFleetJson(std::string_view text, std::string& why);

// The folder's fleet, read; nullopt with why ("DIR holds no fleet.json: ...").
std::optional<Fleet> LoadFleet(const std::string& dir, std::string& why);

// True when the folder holds a fleet file (in any case of its name).
bool HoldsFleet(const std::string& dir);

// The row's image, read and checked against its digest; nullopt with why ("F0001.OBJ changed
// since the fleet was made: its digest is ..., the fleet's ...").
std::optional<PromImage> LoadRowImage(const Fleet& f, const FleetRow& r, std::string& why);

}  // namespace fp::fleet
