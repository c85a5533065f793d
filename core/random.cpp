#include "core/random.h"

#include <chrono>
#include <random>

namespace rechenfest {

namespace {

std::mt19937& generator() {
    static std::mt19937 engine;
    return engine;
}

} // namespace

std::uint32_t clockSeed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks);
}

void seedRandom(std::uint32_t seed) {
    generator().seed(seed);
}

std::int32_t randomBelow(std::int32_t n) {
    if (n < 1)
        return 0;
    std::uniform_int_distribution<std::int32_t> distribution(0, n - 1);
    return distribution(generator());
}

} // namespace rechenfest
