// How the trusted rules-file key is held in the library: 588 scrambled bytes, each turned into one
// character of the key text (hex of the key's DER) just before the check. Shared by the library and the
// build step that scrambles the configured public key.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kRulesPublicKeyTextLength = 588;

namespace rules_key_scramble {
constexpr unsigned kMultiplier = 11;
constexpr unsigned kOffset = 7;
constexpr unsigned kModulus = 16;
constexpr unsigned kInverseMultiplier = 3;  // 11 * 3 = 33 = 1 (mod 16)
constexpr char kDigits[] = "0123456789abcdef";

constexpr char unscramble(uint8_t stored) { return kDigits[(stored * kMultiplier + kOffset) % kModulus]; }

// One of the sixteen bytes that unscramble to the hex digit of value digit; salt picks which.
constexpr uint8_t scramble(unsigned digit, unsigned salt) {
  return static_cast<uint8_t>(((digit + kModulus - kOffset) * kInverseMultiplier) % kModulus + kModulus * (salt % 16));
}
}  // namespace rules_key_scramble

// Defined by the build from the configured public key (see urlblock/CMakeLists.txt).
extern const uint8_t kRulesPublicKeyScrambled[kRulesPublicKeyTextLength];
