#pragma once

#include <cstdint>

namespace rechenfest {

// One generator for the whole program, so a single seed reproduces a whole session of problems.
// It is meant for the GUI thread only.
std::uint32_t clockSeed();
void seedRandom(std::uint32_t seed);

// Uniform in 0..n-1; 0 when n < 1, so a degenerate range cannot break the caller.
std::int32_t randomBelow(std::int32_t n);

} // namespace rechenfest
