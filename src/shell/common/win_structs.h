#pragma once
// Records the drawing code fills and reads, laid out as the Windows records
// RECT, LOGFONT and BITMAP they mirror.
#include <cstdint>

namespace shell {

struct tagrect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct logfont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    char italic = 0;
    char underline = 0;
    char strikeout = 0;
    char charset = 0;
    char outprecision = 0;
    char clipprecision = 0;
    char quality = 0;
    char pitchandfamily = 0;
    char facename[32] = {}; // ended by a NUL
};

struct bitmap {
    std::int32_t type = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t widthbytes = 0;
    std::int16_t planes = 0;
    std::int16_t bitspixel = 0;
    std::uint32_t bits = 0; // 32-bit address of the bits, as the record has it
};

static_assert(sizeof(tagrect) == 16);
static_assert(sizeof(logfont) == 60);
static_assert(sizeof(bitmap) == 24);

} // namespace shell
