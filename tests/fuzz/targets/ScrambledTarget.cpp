// The scrambled definition layout around a plain container.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "defs/Scramble.h"

namespace calvane::fuzz {

int fuzzScrambled(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kName = "scrambled";
    const std::span<const std::uint8_t> bytes(data, size);

    const auto plain = unscrambleBytes(bytes, "fuzz");
    if (plain) {
        // An accepted file of kScrambleOverhead + 10 bytes must hold 5 plain bytes; the division
        // gives 5 for + 11 as well.
        if (size < kScrambleOverhead || plain->size() != (size - kScrambleOverhead) / 2)
            violated(kName, "an accepted file holds (length - overhead) / 2 plain bytes");
        // The round trip is checked only when something plain came out, and the rescrambled file
        // must match the input's length.
        if (!plain->empty()) {
            const Bytes rescrambled = scrambleBytes(*plain);
            if (rescrambled.size() != size)
                violated(kName, "scrambling what was read again gives a file of the same length");
            const auto back = unscrambleBytes(rescrambled, "fuzz");
            if (!back || *back != *plain)
                violated(kName, "what is read, scrambled again, reads back the same");
        }
    } else if (plain.message().empty()) {
        violated(kName, "a refusal says what is wrong");
    }

    // Any bytes, taken as a plain container, survive scrambling.
    if (size > 0) {
        // Any non-empty input is taken as plain: 3 bytes scramble to kScrambleOverhead + 6 bytes
        // starting with the marker, and unscramble back to the same 3.
        const Bytes scrambled = scrambleBytes(bytes);
        if (scrambled.size() != kScrambleOverhead + 2 * size || !startsWithMarker(scrambled))
            violated(kName, "a scrambled file has the marker and the layout's length");
        const auto back = unscrambleBytes(scrambled, "fuzz");
        if (!back || !sameBytes(*back, bytes))
            violated(kName, "scrambled bytes read back unchanged");
    }
    return 0;
}

} // namespace calvane::fuzz
