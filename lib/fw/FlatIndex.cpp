#include "lib/fw/FlatIndex.h"

#include <chrono>
#include <random>

namespace {

std::uint64_t DrawSeed() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No source of randomness: the clock and an address still vary.
    }
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= reinterpret_cast<std::uintptr_t>(&seed);
    return seed;
}

} // namespace

std::uint64_t FW_DrawHashSeed() {
    return DrawSeed();
}
