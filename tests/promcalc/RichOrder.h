// A rich order for the tests of the telegram, action-table and channel-guard sections: four
// personalities with most telegrams, every tone system that changes a byte, references, plug
// digits, Z codes, follow-ons, BZV duplicates, and 99 channels with free CTCSS tones. Beside it
// the bytes each section must hold, worked out by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orderdata/OrderRecord.h"

namespace fp::test {

// Personality 0 (ZV1, DTM mode) uses most sent and recognised telegrams, with a reference,
// plug digits, Z codes, two-character digits, follow-ons (one naming DTM, one naming a
// telegram not in use) and the BYE and DTM telegrams; personality 1 is not in use but has an
// ENC (group digit 5); personality 2 (BZV, base set-up) has TOF and TOE and duplicate decoder
// telegrams; personality 3 (BEE, group digit 2) sends a VDE telegram.
void SetRichPersonalities(OrderRecord& o);

// Channels 1 to 99 on 150.0125 MHz + 12.5 kHz steps, with free encoder tones 67.0, 77.0, 88.5,
// 123.0 and "CS", and decoder tones 67.0, 100.0 and "CS", in turn.
void SetRichChannels(OrderRecord& o);

struct ImageSpan {
  std::uint16_t at;
  std::vector<std::uint8_t> bytes;  // all FFH for a span that must stay blank
  std::string what;
};
// The telegram page, the list page and the action table of the rich personalities: every
// byte from 0500H to 07BFH.
std::vector<ImageSpan> RichTelegramSections();
// The messages the telegram steps give for them, in order.
std::vector<std::string> RichTelegramMessages();

// Tone codes (byte 2 of the channel table entry) of channel c of the rich channels.
std::uint8_t RichChannelTones(int c);

}  // namespace fp::test
