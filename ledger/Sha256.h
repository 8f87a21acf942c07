// SHA-256 of a byte string, as the ledger names the images it keeps: 64 lower-case hex digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fp::ledger {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace fp::ledger
