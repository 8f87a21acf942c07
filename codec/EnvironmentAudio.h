// The byte rules of the radio environment (0020H-0039H) and the audio definition (00A0H-00BFH):
// each field's encoding beside its decoding. The numbers come in as the calculation converts
// them (it reports a text that does not convert); "N" and the other words go in as words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "image/PromImage.h"

namespace fp {

// 0026H, the ON/OFF key (ODA): "1" 07H, "2" 0BH, anything else 01H; back: "0", "1", "2", or
// nothing for another byte.
std::uint8_t EncodeOnOffDisable(std::string_view oda);
std::optional<std::string> DecodeOnOffDisable(std::uint8_t byte);

// 0027H, the time-off timer (TIO): the seconds in units of 10 (FFH: "N"); back: "N" or the
// seconds.
std::uint8_t EncodeTimeOffTimer(std::optional<double> seconds);
std::string DecodeTimeOffTimer(std::uint8_t byte);

// 0029H-002DH, the I/O lines (IOL "1" or "2"; no bytes for any other: the calculation reports
// it and leaves FFH); back: "1", "2", "0" for FFH throughout, nothing for other bytes.
using IoLineBytes = std::array<std::uint8_t, img::env::IoLinesSize>;
std::optional<IoLineBytes> EncodeIoLines(char iol);
std::optional<std::string> DecodeIoLines(std::span<const std::uint8_t> bytes);

// 00A1H, the volumes: MAV in the high half, MIV in the low; 00A2H the default volume (DEV, FH
// for "N") and the group call volume (GCV, FH for "P"). Back: each half as its one digit ("N"
// or "P" for FH), nothing for a half above 9 that is no word.
std::uint8_t EncodeVolumes(std::int64_t mav, std::int64_t miv);
std::uint8_t EncodeDefaultVolumes(std::optional<std::int64_t> dev, std::optional<std::int64_t> gcv);
std::optional<std::string> DecodeVolumeDigit(unsigned nibble);

// 00A5H and 00A7H, acoustic feedback (AFB): 00H 00H for "N", FFH 02H otherwise; back: "N", "Y",
// or nothing for other bytes.
std::pair<std::uint8_t, std::uint8_t> EncodeFeedback(std::string_view afb);
std::optional<std::string> DecodeFeedback(std::uint8_t first, std::uint8_t second);

// 00A8H and 00AAH: the alert volume (ACA, 0 for "N") in the high half, BH and CH in the low.
std::uint8_t EncodeAlert(std::int64_t aca, std::uint8_t low);
// 0033H, the alarm time (ALT, FFH for "N"), and ten times it at 00A9H and 00ABH (0 for "N").
std::uint8_t EncodeAlarmTime(std::optional<std::int64_t> alt);
std::uint8_t EncodeAudioAlarmTime(std::optional<std::int64_t> alt);

}  // namespace fp
