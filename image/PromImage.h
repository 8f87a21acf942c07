// The 2048-byte personality-PROM image and its map.
//
// Image offset i is radio address C000H + i. A cleared image is all FFH; a byte that no step
// of the calculation writes keeps FFH. Where one part of the image points to another it holds
// a section pointer: C000H + target offset, high byte first (target 0100H gives C1H 00H).
// Byte 0002H makes the 8-bit sum of all 2048 bytes zero.
//
// Every offset the calculation writes is named here once, section by section, with the byte
// map beside it; the steps use these names and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

constexpr std::size_t PromSize = 2048;

struct PromImage {
  std::array<std::uint8_t, PromSize> bytes;

  PromImage() { clear(); }

  void clear() { bytes.fill(0xFF); }

  // Reads outside the image give FFH; writes outside it are dropped, so that no step can write
  // past the end of the image whatever the order holds.
  std::uint8_t get8(std::size_t at) const { return at < PromSize ? bytes[at] : 0xFF; }
  void set8(std::size_t at, std::uint8_t v) {
    if (at < PromSize) bytes[at] = v;
  }
  // 16-bit values, high byte first (the image's order for pointers, counters and dividers).
  std::uint16_t get16be(std::size_t at) const {
    return static_cast<std::uint16_t>((get8(at) << 8) | get8(at + 1));
  }
  void set16be(std::size_t at, std::uint16_t v) {
    set8(at, static_cast<std::uint8_t>(v >> 8));
    set8(at + 1, static_cast<std::uint8_t>(v & 0xFF));
  }
  // The word of a section pointer to `target`: C000H + target.
  static constexpr std::uint16_t PointerWord(std::uint16_t target) {
    return static_cast<std::uint16_t>(0xC000u + target);
  }
  // A section pointer to `target` at `at`, high byte first.
  void setPointer(std::size_t at, std::uint16_t target);
  // The target offset of the section pointer at `at` (the word minus C000H).
  std::uint16_t pointerTarget(std::size_t at) const {
    return static_cast<std::uint16_t>(get16be(at) - 0xC000u);
  }
  // Copies bytes from `at` on (what would lie past the end is dropped).
  void copy(std::size_t at, std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < data.size(); ++i) set8(at + i, data[i]);
  }
  void fill(std::size_t at, std::size_t count, std::uint8_t v) {
    for (std::size_t i = 0; i < count; ++i) set8(at + i, v);
  }

  // The low 8 bits of the sum of all 2048 bytes.
  std::uint8_t sum() const;

  bool operator==(const PromImage&) const = default;
};

inline void PromImage::setPointer(std::size_t at, std::uint16_t target) {
  set16be(at, PointerWord(target));
}

inline std::uint8_t PromImage::sum() const {
  unsigned s = 0;
  for (std::uint8_t b : bytes) s += b;
  return static_cast<std::uint8_t>(s & 0xFF);
}

// Stores at 0002H the byte that makes the 8-bit sum of the image zero: the two's complement of
// the low 8 bits of the sum taken with 0002H at 00H. The last write of every calculation;
// storing it again gives the same byte.
void StoreChecksum(PromImage& image);

// The image map. Offsets are image offsets (0000H-07FFH).
namespace img {

// ---- Sections: names, start and last byte, and how the promdata listing shows them ----------
// Together the sections cover the 2048 bytes once each. The listing prints a section under its
// heading from its start up to the next section that has a heading of its own (Environment thus
// takes in the keyboard header), in listing order, which puts Action before BAK-Table.
struct Section {
  std::string_view name;       // the section's name in the listing and in promtool's places
  std::uint16_t start;
  std::uint16_t last;
  std::string_view listTitle;  // the listing's heading; empty: listed with the section before it
  int listOrder;               // position in the listing; -1 for a section without a heading
  bool listPause;              // the screen listing waits for a key after each of its blocks
};

constexpr std::uint16_t General = 0x0000;      // 0000H-001FH general definitions, pointers, checksum
constexpr std::uint16_t Environment = 0x0020;  // 0020H-0039H radio environment
constexpr std::uint16_t KeyHeader = 0x003A;    // 003AH-003FH three pointers to the key code blocks
constexpr std::uint16_t Keyboard = 0x0040;     // 0040H-009FH three key code blocks of 32 bytes
constexpr std::uint16_t Audio = 0x00A0;        // 00A0H-00BFH audio definition
constexpr std::uint16_t ChanGuard = 0x00C0;    // 00C0H-00FFH channel guard (sub-audible tone) tables
constexpr std::uint16_t Channels = 0x0100;     // 0100H-029FH channel definition
constexpr std::uint16_t Synthesizer = 0x02A0;  // 02A0H-04FFH synthesizer dividers
constexpr std::uint16_t Telegrams = 0x0500;    // 0500H-05FFH telegram page
constexpr std::uint16_t TelLists = 0x0600;     // 0600H-06BFH telegram-list page
constexpr std::uint16_t BakTable = 0x06C0;     // 06C0H-06DFH BAK table
constexpr std::uint16_t Identity = 0x06E0;     // 06E0H-06FFH identity (never written, stays FFH)
constexpr std::uint16_t Action = 0x0700;       // 0700H-07BFH action table
constexpr std::uint16_t Manufact = 0x07C0;     // 07C0H-07FFH manufacture data, PROM text line

// In address order.
inline constexpr std::array<Section, 14> Sections = {{
    {"Gener. Def.", General, 0x001F, "Gener. Def.: 0000H", 0, false},
    {"Environment", Environment, 0x0039, "Environment: 0020H", 1, false},
    {"Key Header", KeyHeader, 0x003F, "", -1, false},
    {"Keyboard", Keyboard, 0x009F, "Keyboard:    0040H", 2, true},
    {"Audio", Audio, 0x00BF, "Audio:       00A0H", 3, false},
    {"Chan.Guard", ChanGuard, 0x00FF, "Chan.Guard   00C0H", 4, true},
    {"Channels", Channels, 0x029F, "Channels     0100H", 5, true},
    {"Synthesizer", Synthesizer, 0x04FF, "Synthesizer  02A0H", 6, true},
    {"Telegrams", Telegrams, 0x05FF, "Telegrams    0500H", 7, true},
    {"Tel.Lists", TelLists, 0x06BF, "Tel.Lists    0600H", 8, true},
    {"BAK-Table", BakTable, 0x06DF, "BAK-Table    06C0H", 10, false},
    {"Identity", Identity, 0x06FF, "Identity     06E0H", 11, false},
    {"Action", Action, 0x07BF, "Action       0700H", 9, true},
    {"Manufact", Manufact, 0x07FF, "Manufact     07C0H", 12, true},
}};

// The section that holds an image offset (null past the image).
const Section* SectionOf(std::size_t offset);
// "Channels+0012H": the section's name and the offset within it ("?" past the image).
std::string SectionPlace(std::size_t offset);

// The blocks of the promdata listing, in listing order. A section runs to the start of the next
// section with a heading; one that is longer than its 256-byte page is listed to the end of
// that page under its heading, then page by page without one, each of those only when its first
// byte is not FFH.
struct ListingBlock {
  std::string_view title;
  std::uint16_t start;
  std::uint16_t length;
  bool pause;
  bool onlyWhenUsed;
};
std::vector<ListingBlock> PromListingBlocks();

// ---- General definitions 0000H-001FH -----------------------------------------------------------
// 0000H        00H with option H "B", else 10H
// 0001H        80H + last digit of the software revision ("R8.0" gives 80H)
// 0002H        checksum (00H while the calculation runs)
// 0003H-0004H  codeplug number CNU, 16 bits, high byte first
// 0005H        00H; in the radio it holds the radio's own value, which the transfer programs
//              carry over from the radio's PROM instead of writing the image's byte
// 0006H        control-box type bit: 1 shifted left by (CbType - 1)
// 0007H        01H with group tone entry, else 00H
// 0008H-0009H  pointer to the radio environment 0020H      (C0H 20H)
// 000AH-000BH  pointer to the keyboard header 003AH        (C0H 3AH)
// 000CH-000DH  not written
// 000EH-000FH  pointer to the channel definition 0100H     (C1H 00H)
// 0010H-0011H  pointer to the audio definition 00A0H       (C0H A0H)
// 0012H-0013H  pointer to the action table 0700H           (C7H 00H)
// 0014H-0015H  pointer to the manufacture section 07C0H    (C7H C0H)
// 0016H-001FH  not written
namespace gen {
constexpr std::uint16_t Option = 0x0000;
constexpr std::uint16_t Revision = 0x0001;
constexpr std::uint16_t Checksum = 0x0002;
constexpr std::uint16_t CodeplugNumber = 0x0003;
constexpr std::uint16_t RadioOwn = 0x0005;
constexpr std::uint16_t CbTypeBit = 0x0006;
constexpr std::uint16_t GroupToneEntry = 0x0007;
constexpr std::uint16_t PtrEnvironment = 0x0008;
constexpr std::uint16_t PtrKeyboard = 0x000A;
constexpr std::uint16_t PtrChannels = 0x000E;
constexpr std::uint16_t PtrAudio = 0x0010;
constexpr std::uint16_t PtrAction = 0x0012;
constexpr std::uint16_t PtrManufact = 0x0014;
}  // namespace gen

// ---- Radio environment 0020H-0039H -------------------------------------------------------------
// 0020H-0021H  pointer to the ON/OFF block 0027H           (C0H 27H)
// 0022H-0023H  pointer to the alarm block 0030H            (C0H 30H)
// 0024H        0FH
// 0025H        0AH
// 0026H        reference crystal: 00H 7.4 MHz, 01H 7.375 MHz (set by the channel step)
// 0027H        ON/OFF key disable ODA: "1" 07H, "2" 0BH, else 01H
// 0028H        time-off timer TIO: FFH for "N", else in units of 10 seconds
// 0029H-002DH  external I/O lines IOL: '1' 00 01 06 03 04, '2' 00 01 05 03 04
// 002EH-002FH  not written
// 0030H        00H
// 0031H        alarm time ALT: FFH for "N", else the rounded value
// 0032H        01H
// 0033H        05H
// 0034H-0039H  not written
namespace env {
constexpr std::uint16_t PtrOnOff = 0x0020;
constexpr std::uint16_t OnOffBlock = 0x0027;     // target of PtrOnOff
constexpr std::uint16_t PtrAlarm = 0x0022;
constexpr std::uint16_t AlarmBlock = 0x0030;     // target of PtrAlarm
constexpr std::uint16_t Const24 = 0x0024;        // 0FH
constexpr std::uint16_t Const25 = 0x0025;        // 0AH
constexpr std::uint16_t RefCrystal = 0x0026;
constexpr std::uint16_t OnOffDisable = OnOffBlock;
constexpr std::uint16_t TimeOffTimer = 0x0028;
constexpr std::uint16_t IoLines = 0x0029;        // 5 bytes
constexpr std::size_t IoLinesSize = 5;
constexpr std::uint16_t AlarmZero = AlarmBlock;  // 00H
constexpr std::uint16_t AlarmTime = 0x0031;
constexpr std::uint16_t Const32 = 0x0032;        // 01H
constexpr std::uint16_t Const33 = 0x0033;        // 05H
}  // namespace env

// ---- Keyboard 003AH-009FH ----------------------------------------------------------------------
// 003AH-003FH  pointers to the three key code blocks 0040H, 0060H, 0080H
// 0040H-005FH  key code block 1 (32 bytes)
// 0060H-007FH  key code block 2
// 0080H-009FH  key code block 3
// A keyboard table (header and blocks, 102 bytes) is copied whole to 003AH. The codes from
// 0040H to 008BH are then adjusted for volume and group-tone entry; 0AH is the filler code.
namespace key {
constexpr std::uint16_t Table = KeyHeader;                  // where a whole table goes
constexpr std::size_t TableSize = 102;                      // 003AH-009FH
constexpr std::uint16_t PtrBlock1 = 0x003A;
constexpr std::uint16_t PtrBlock2 = 0x003C;
constexpr std::uint16_t PtrBlock3 = 0x003E;
constexpr std::uint16_t Block1 = 0x0040;
constexpr std::uint16_t Block2 = 0x0060;
constexpr std::uint16_t Block3 = 0x0080;
constexpr std::size_t BlockSize = 32;
constexpr std::uint16_t AdjustFirst = 0x0040;               // first adjusted code
constexpr std::uint16_t AdjustLast = 0x008B;                // last adjusted code (inclusive)
constexpr std::uint8_t Filler = 0x0A;
constexpr std::uint8_t VolumeDown = 0x0B;                   // dropped when MIV equals MAV
constexpr std::uint8_t VolumeUp = 0x0C;                     // dropped when MIV equals MAV
constexpr std::uint8_t GroupTone = 0x15;                    // dropped without group tone entry
}  // namespace key

// ---- Audio 00A0H-00BFH -------------------------------------------------------------------------
// 00A0H        1: a channel in use has a channel guard tone; + 2: CB "6101"
// 00A1H        16 x MAV + MIV (volumes)
// 00A2H        16 x DEV (0FH for "N") + GCV (0FH for "P")
// 00A3H        34H
// 00A4H        F1H
// 00A5H        acoustic feedback AFB: 00H for "N", else FFH
// 00A6H        F3H
// 00A7H        acoustic feedback AFB: 00H for "N", else 02H
// 00A8H        16 x ACA (0 for "N") + 0BH
// 00A9H        10 x ALT (0 for "N")
// 00AAH        16 x ACA (0 for "N") + 0CH
// 00ABH        as 00A9H
// 00ACH-00BFH  20 constant bytes
namespace audio {
constexpr std::uint16_t Flags = 0x00A0;
constexpr std::uint16_t Volumes = 0x00A1;
constexpr std::uint16_t DefaultVolumes = 0x00A2;
constexpr std::uint16_t Const3 = 0x00A3;         // 34H
constexpr std::uint16_t Const4 = 0x00A4;         // F1H
constexpr std::uint16_t Feedback1 = 0x00A5;
constexpr std::uint16_t Const6 = 0x00A6;         // F3H
constexpr std::uint16_t Feedback2 = 0x00A7;
constexpr std::uint16_t Alert1 = 0x00A8;
constexpr std::uint16_t AlarmTime1 = 0x00A9;
constexpr std::uint16_t Alert2 = 0x00AA;
constexpr std::uint16_t AlarmTime2 = 0x00AB;
constexpr std::uint16_t Tail = 0x00AC;           // 20 constant bytes to 00BFH
}  // namespace audio

// ---- Channel guard 00C0H-00FFH -----------------------------------------------------------------
// 00C0H        14H
// 00C1H-00DEH  encoder values of tone positions 1-15, 2 bytes each, high byte first
// 00DFH        40H when a channel has CGE "CS", else FFH
// 00E0H-00FDH  decoder pairs of tone positions 1-15: divider P, then count N (low 8 bits)
// 00FEH        41H when a channel has CGD "CS", else FFH
// 00FFH        not written
namespace cg {
constexpr std::uint16_t Marker = 0x00C0;
constexpr std::uint16_t EncoderValues = 0x00C1;  // + 2 x (p - 1)
constexpr std::uint16_t EncoderCs = 0x00DF;
constexpr std::uint16_t DecoderPairs = 0x00E0;   // + 2 x (p - 1)
constexpr std::uint16_t DecoderCs = 0x00FE;
}  // namespace cg

// ---- Channel definition 0100H-029FH ------------------------------------------------------------
// 0100H-0101H  pointer to the channel table 010CH          (C1H 0CH)
// 0102H-0103H  pointer to the synthesizer section 02A0H    (C2H A0H)
// 0104H        channel number digits: 0 for n <= 1, else 2 when a CHF has two characters, else 1
// 0105H        n, the number of channels
// 0106H-010BH  02H 00H 02H 00H 02H 00H
// 010CH-0297H  channel table: 4 bytes for each channel c = 1..n at 010CH + 4 x (c - 1)
//                byte 0  channel number (CHF, rounded)
//                byte 1  technical number TNo
//                byte 2  tone codes: 16 x encoder code + decoder code (FFH until the
//                        channel guard step)
//                byte 3  bits 0-1 SPS, bit 5 clock harmonic on the channel, bit 6 PLG, bit 7 POW
// 0298H-029FH  not written
namespace chan {
constexpr std::uint16_t PtrTable = 0x0100;
constexpr std::uint16_t PtrSynth = 0x0102;
constexpr std::uint16_t Digits = 0x0104;
constexpr std::uint16_t Count = 0x0105;
constexpr std::uint16_t Fixed = 0x0106;          // 6 bytes
constexpr std::uint16_t Table = 0x010C;
constexpr std::size_t EntrySize = 4;
constexpr std::size_t EntryNumber = 0;
constexpr std::size_t EntryTNo = 1;
constexpr std::size_t EntryTones = 2;
constexpr std::size_t EntryFlags = 3;
constexpr std::uint8_t FlagSpsMask = 0x03;
constexpr std::uint8_t FlagClockHarmonic = 0x20;
constexpr std::uint8_t FlagPlg = 0x40;
constexpr std::uint8_t FlagPow = 0x80;
// Offset of the entry of channel c (1..99).
constexpr std::uint16_t Entry(int c) { return static_cast<std::uint16_t>(Table + EntrySize * (c - 1)); }
}  // namespace chan

// ---- Synthesizer 02A0H-04FFH -------------------------------------------------------------------
// 02A0H-02A1H  reference divider word for raster 1, high byte first
// 02A2H-02A3H  reference divider word for raster 2, high byte first (0000H for type 664)
// 02A4H-04F5H  6 bytes for each technical number t = 0..98 at 02A4H + 6 x t:
//                byte 0  receive control byte: bits 4-7 band index, bit 3 raster (0: raster 1,
//                        1: raster 2), bit 2 zero, bit 1 bit 9 of N, bit 0 bit 8 of N
//                byte 1  receive N, low 8 bits
//                byte 2  2 x receive A + 1
//                byte 3  transmit control byte (as byte 0)
//                byte 4  transmit N, low 8 bits
//                byte 5  2 x transmit A + 1
// 04F6H-04FFH  not written
namespace synth {
constexpr std::uint16_t RefRaster1 = 0x02A0;
constexpr std::uint16_t RefRaster2 = 0x02A2;
constexpr std::uint16_t Table = 0x02A4;
constexpr std::size_t EntrySize = 6;
constexpr std::size_t ReceiveHalf = 0;           // control, N, A of the receive side
constexpr std::size_t TransmitHalf = 3;          // control, N, A of the transmit side
// Offset of the entry of technical number t (0..98).
constexpr std::uint16_t Entry(int t) { return static_cast<std::uint16_t>(Table + EntrySize * t); }
}  // namespace synth

// ---- Telegram page 0500H-05FFH and telegram-list page 0600H-06BFH -------------------------------
// 0500H-...    encoded telegrams one after the other: digit count, system byte, digit codes
// 0600H        00H
// 0601H-...    list entries: count n (1..3), then n groups of 4 bytes (telegram address low
//              byte, B0, B1, B2)
namespace tel {
constexpr std::uint16_t Page = Telegrams;
constexpr std::uint16_t ListPage = TelLists;
constexpr std::uint16_t ListFirst = 0x0601;
}  // namespace tel

// ---- BAK table 06C0H-06DFH: 32 constant bytes --------------------------------------------------
namespace bak {
constexpr std::uint16_t Table = BakTable;
constexpr std::size_t Size = 32;
}  // namespace bak

// ---- Action table 0700H-07BFH ------------------------------------------------------------------
// 0700H-0701H  pointer to 06C5H                            (C6H C5H)
// 0702H-0703H  not written
// 0704H-0705H  pointer to the channel guard section 00C0H  (C0H C0H)
// 0706H-0707H  pointer to the BAK table 06C0H              (C6H C0H)
// 0708H-0709H  pointer to the identity section 06E0H       (C6H E0H)
// 070AH-0711H  pointers to the blocks of personalities 0-3 in use, 2 bytes each
// 0712H-07B1H  one 40-byte block for each personality j in use at 0712H + 40 x j
namespace action {
constexpr std::uint16_t PtrBak5 = 0x0700;
constexpr std::uint16_t Bak5 = 0x06C5;           // target of PtrBak5
constexpr std::uint16_t PtrChanGuard = 0x0704;
constexpr std::uint16_t PtrBak = 0x0706;
constexpr std::uint16_t PtrIdentity = 0x0708;
constexpr std::uint16_t PtrBlocks = 0x070A;      // + 2 x j
constexpr std::uint16_t Blocks = 0x0712;         // + 40 x j
constexpr std::size_t BlockSize = 40;
constexpr std::uint16_t PtrBlock(int j) { return static_cast<std::uint16_t>(PtrBlocks + 2 * j); }
constexpr std::uint16_t Block(int j) { return static_cast<std::uint16_t>(Blocks + BlockSize * j); }

// The block of a personality, offsets within the block. A list byte is the low byte of the
// telegram's list address (00H: no list); TOF's list stands at 14H when TOF has one, TOE's
// at 15H otherwise.
//   00H flags: 40H personality 0, + 80H DTM mode    0DH TKA    0EH SKA
//   01H ADI   04H SDI   06H FFH                        0FH RTI x 10   10H REP
//   07H decoding: D5H without DEC and PDE, else       12H ACT x 100   13H ACE digit mask
//       C7H / 02H (privacy) | 40H MAT | 80H MAC | 08H HUT   14H-27H lists, action codes 1-4
//   08H privacy BDT   09H group BDT   0AH PTA   0BH CCT   0CH IDT
namespace blk {
constexpr std::size_t Flags = 0x00;
constexpr std::size_t AddressDigits = 0x01;
constexpr std::size_t StatusDigits = 0x04;
constexpr std::size_t Const06 = 0x06;     // FFH
constexpr std::size_t Decoding = 0x07;
constexpr std::size_t PrivacyBdt = 0x08;
constexpr std::size_t GroupBdt = 0x09;
constexpr std::size_t Pta = 0x0A;
constexpr std::size_t Cct = 0x0B;
constexpr std::size_t Idt = 0x0C;
constexpr std::size_t Tka = 0x0D;
constexpr std::size_t Ska = 0x0E;
constexpr std::size_t Rti = 0x0F;
constexpr std::size_t Rep = 0x10;
constexpr std::size_t Act = 0x12;
constexpr std::size_t Ace = 0x13;
constexpr std::size_t ListTof = 0x14;
constexpr std::size_t ListToe = 0x15;
constexpr std::size_t ActionCode1 = 0x1A;  // DEC
constexpr std::size_t ActionCode2 = 0x1D;  // PDE
constexpr std::size_t ActionCode3 = 0x20;  // CLD
constexpr std::size_t ActionCode4 = 0x23;  // ADE
constexpr std::size_t Zero24 = 0x24;      // 00H
// List bytes of ENC, SNC, TNC, DEC, AC1, PDE, AC2, CLD, AC3, ADE, HUT, DTM, BYE.
constexpr std::size_t ListEnc = 0x16, ListSnc = 0x17, ListTnc = 0x18, ListDec = 0x19,
                      ListAc1 = 0x1B, ListPde = 0x1C, ListAc2 = 0x1E, ListCld = 0x1F,
                      ListAc3 = 0x21, ListAde = 0x22, ListHut = 0x25, ListDtm = 0x26,
                      ListBye = 0x27;
}  // namespace blk
}  // namespace action

// ---- Manufacture 07C0H-07FFH -------------------------------------------------------------------
// 07C0H-07CBH  12 characters "19K300827---"
// 07CCH-07D7H  12 characters of Fnr
// 07D8H-07D9H  not written
// 07DAH        production year, two BCD digits ("89" gives 89H)
// 07DBH        production week, two BCD digits
// 07DCH-07DDH  not written
// 07DEH        TYP characters 3 and 4 (counted from 0: series digit, transmit band digit), BCD
// 07DFH        TYP characters 5 and 6 (receive band digit, spacing digit), BCD
// 07E0H-07EFH  not written
// 07F0H-07FFH  16 characters of the PROM text line
namespace mfg {
constexpr std::uint16_t Code = 0x07C0;
constexpr std::size_t CodeSize = 12;
constexpr std::uint16_t SerialNo = 0x07CC;
constexpr std::size_t SerialNoSize = 12;
constexpr std::uint16_t Year = 0x07DA;
constexpr std::uint16_t Week = 0x07DB;
constexpr std::uint16_t Type1 = 0x07DE;
constexpr std::uint16_t Type2 = 0x07DF;
constexpr std::uint16_t TextLine = 0x07F0;
constexpr std::size_t TextLineSize = 16;
}  // namespace mfg

}  // namespace img

inline void StoreChecksum(PromImage& image) {
  image.set8(img::gen::Checksum, 0x00);
  image.set8(img::gen::Checksum, static_cast<std::uint8_t>((256u - image.sum()) & 0xFF));
}

}  // namespace fp
