// What the bus routine and the program share: the receive and transmit rings with their
// positions, the frame to build, and the flags.
//
// The routine runs on a thread of its own. Each side moves only its own positions:
//   routine: p_skriv1, p_skriv (receive), p_send, p_send1 (transmit); clears service_req;
//            sets codeplug_req (and then p_laes, the one crossing, published before the flag)
//   program: p_laes (receive), p_txskriv (transmit); sets service_req; clears codeplug_req
// A received frame becomes visible in one store to p_skriv (release) after all its bytes
// are in the ring; the reader loads p_skriv (acquire) before it reads them. The modem
// control register is written by both sides, so its writes go through modemLock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace burn {

// Modem control values (OUT2, bit 3, always on).
namespace mcr {
constexpr std::uint8_t Idle = 0x08;
constexpr std::uint8_t Request = 0x09;  // DTR: a frame waits for the radio's grant
constexpr std::uint8_t Sending = 0x0B;  // DTR and RTS
constexpr std::uint8_t DtrRts = 0x03;
}  // namespace mcr

// Why the routine gave up an exchange (what did not come), or what it saw go wrong.
enum class LinkFault : std::uint8_t {
  None,
  FrameByte,  // a byte inside a frame of the radio
  CtsDrop,    // the radio to release the bus (CTS to drop)
  RadioOff,   // DSR rose: the radio was switched off
  LineGone,   // the serial line ended
  PortFailed, // the serial port refused a modem-line change or took no data
};
const char* LinkFaultText(LinkFault f);

struct BusState {
  static constexpr std::uint16_t RxSize = 2000;
  static constexpr std::uint16_t TxSize = 50;
  static constexpr std::uint16_t p_buffer_start = 0, p_buffer_slut = RxSize - 1;
  static constexpr std::uint16_t p_txbuffer_start = 0, p_txbuffer_slut = TxSize - 1;

  static constexpr std::uint16_t NextRx(std::uint16_t p) { return p == p_buffer_slut ? p_buffer_start : p + 1; }
  static constexpr std::uint16_t NextTx(std::uint16_t p) { return p == p_txbuffer_slut ? p_txbuffer_start : p + 1; }

  // Receive ring: per frame N, T and the N data bytes.
  std::array<std::atomic<std::uint8_t>, RxSize> ringbuffer{};
  std::atomic<std::uint16_t> p_skriv1{0}, p_skriv{0}, p_laes{0};

  // Transmit ring: per frame the count C = N + 3 and the C bytes of the wire frame.
  std::array<std::atomic<std::uint8_t>, TxSize> tx_buffer{};
  std::atomic<std::uint16_t> p_txskriv{0}, p_send{0}, p_send1{0};

  // The frame the program builds next.
  std::uint8_t data_antal = 0;
  std::uint8_t data_type = 0;
  std::array<std::uint8_t, 20> command_data{};

  std::atomic<std::uint8_t> service_req{0};
  std::atomic<std::uint16_t> codeplug_req{0};
  std::atomic<std::uint8_t> modem_control{mcr::Idle};
  std::mutex modemLock;

  std::atomic<LinkFault> fault{LinkFault::None};

  // The display and LED images of the link layer; the run only resets them.
  std::array<std::uint8_t, 17> display_buffer{};
  std::array<std::uint8_t, 15> led_buffer{};
  std::uint8_t cursor_pos = 0;

  // All receive positions to the first byte of the ring, all transmit positions likewise.
  void resetPositions();
  // A new run on the line: the positions, and no fault, request or grant left from the run
  // before (a station's radios come one after another on one link).
  void resetForRun();

  // The byte the program reads next, and upd_rptr.
  std::uint8_t atRead() const {
    return ringbuffer[p_laes.load(std::memory_order_relaxed)].load(std::memory_order_relaxed);
  }
  void upd_rptr() { p_laes.store(NextRx(p_laes.load(std::memory_order_relaxed)), std::memory_order_relaxed); }
  bool rxEmpty() const { return p_laes.load(std::memory_order_relaxed) == p_skriv.load(std::memory_order_acquire); }
};

// The PROM read: 07H ah al 08H in a frame of type 4 asks for 8 bytes from ah al; the radio
// answers 09H ah al and the 8 bytes (N = 11).
namespace promread {
constexpr std::uint8_t Code = 0x07, AnswerCode = 0x09, Bytes = 8;
constexpr int FrameType = 4;
constexpr int AnswerCount = 3 + Bytes;
}  // namespace promread
// Puts the PROM read of the 8 bytes from `address` into the frame to build.
void PreparePromRead(BusState& s, std::uint16_t address);

// hbusvdu0: 0 drops unread frames, 2 resets the display image, 3 the LED image; returns mode.
int hbusvdu0(BusState& s, int mode);

// The value a modem control action writes; shared by every edge so that the idle value
// (DTR kept up while a frame waits for its grant) is decided in one place. Call it with
// modemLock held.
enum class ModemOp : std::uint8_t {
  Set,       // the given value
  OrDtrRts,  // modem_control with DTR and RTS set
  Idle,      // 08H, or 09H while service_req is FFH, so that the request is not lost
};
std::uint8_t ApplyModem(BusState& s, ModemOp op, std::uint8_t value);

}  // namespace burn
