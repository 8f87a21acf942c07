#include "burn/BusState.h"

namespace burn {

const char* LinkFaultText(LinkFault f) {
  switch (f) {
    case LinkFault::None:
      return "";
    case LinkFault::FrameByte:
      return "a byte of the radio's frame did not come";
    case LinkFault::CtsDrop:
      return "the radio did not release the bus (CTS stayed up)";
    case LinkFault::RadioOff:
      return "the radio was switched off (DSR up)";
    case LinkFault::LineGone:
      return "the serial line to the control box is gone";
    case LinkFault::PortFailed:
      return "the serial port refused a modem-line change or took no data";
  }
  return "";
}

// Moves the positions of both sides, so it belongs before the routine starts. Equal positions mean
// an empty ring; the old bytes stay.
void BusState::resetPositions() {
  p_skriv1 = p_buffer_start;
  p_skriv = p_buffer_start;
  p_laes = p_buffer_start;
  p_txskriv = p_txbuffer_start;
  p_send = p_txbuffer_start;
  p_send1 = p_txbuffer_start;
}

void BusState::resetForRun() {
  resetPositions();
  fault.store(LinkFault::None);
  service_req.store(0);
  codeplug_req.store(0);
  std::lock_guard lock(modemLock);
  modem_control.store(mcr::Idle);
}

int hbusvdu0(BusState& s, int mode) {
  switch (mode) {
    case 0:
      // Skips to the end of the last published frame; p_skriv1 is left to the routine.
      s.p_laes.store(s.p_skriv.load());
      break;
    case 2:
      s.display_buffer.fill('.');
      s.display_buffer[16] = 0;
      s.cursor_pos = 0;
      break;
    case 3:
      s.led_buffer.fill('0');
      s.led_buffer[14] = 0;
      break;
    default:
      break;
  }
  return mode;
}

void PreparePromRead(BusState& s, std::uint16_t address) {
  s.command_data[0] = promread::Code;
  // High byte first: C7C8H gives 07H C7H C8H 08H.
  s.command_data[1] = static_cast<std::uint8_t>(address >> 8);
  s.command_data[2] = static_cast<std::uint8_t>(address);
  s.command_data[3] = promread::Bytes;
  s.data_antal = 4;
  s.data_type = promread::FrameType;
}

std::uint8_t ApplyModem(BusState& s, ModemOp op, std::uint8_t value) {
  std::uint8_t v = value;
  // From 08H this gives 0BH, so OUT2 stays on.
  if (op == ModemOp::OrDtrRts) v = s.modem_control.load() | mcr::DtrRts;
  if (op == ModemOp::Idle) v = s.service_req.load() == 0xFF ? mcr::Request : mcr::Idle;
  s.modem_control.store(v);
  return v;
}

}  // namespace burn
