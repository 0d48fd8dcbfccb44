// SHA-256 digests, for replays that check the state they reach.
#pragma once

#include <string>
#include <string_view>

namespace swarm {

// The SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// True when text is such a digest (64 hexadecimal digits, either case).
bool IsSha256Hex(std::string_view text);

}  // namespace swarm
