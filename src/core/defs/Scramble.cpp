#include "Scramble.h"

#include <algorithm>
#include <fstream>

namespace calvane {

namespace {

// A small linear congruential generator: the filler only has to look like noise and never
// be 0xFF, and a fixed seed keeps the output reproducible.
class FillerGenerator {
public:
    std::uint8_t next() {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<std::uint8_t>((m_state >> 16) % 255u);
    }

private:
    std::uint32_t m_state = 0x1F2E3D4Cu;
};

void putFiller(Bytes& out, FillerGenerator& filler, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(filler.next());
}

} // namespace

bool startsWithMarker(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kScrambleMarker.size() &&
           std::equal(kScrambleMarker.begin(), kScrambleMarker.end(), bytes.begin());
}

Bytes scrambleBytes(std::span<const std::uint8_t> plain) {
    FillerGenerator filler;
    Bytes out(kScrambleMarker.begin(), kScrambleMarker.end());
    out.reserve(kScrambleOverhead + 2 * plain.size());
    putFiller(out, filler, kScrambleFillerLength);
    putFiller(out, filler, 4); // skipped by the reader
    if (!plain.empty()) {
        out.push_back(plain.back()); // the last byte once more, unmasked
        out.push_back(filler.next());
    }
    for (std::size_t i = plain.size(); i-- > 0;) {
        out.push_back(static_cast<std::uint8_t>(plain[i] ^ kScrambleMask));
        out.push_back(filler.next());
    }
    putFiller(out, filler, kScrambleFillerLength);
    out.insert(out.end(), kScrambleTrailer.begin(), kScrambleTrailer.end());
    return out;
}

Result<Bytes> unscrambleBytes(std::span<const std::uint8_t> scrambled, const std::string& source) {
    if (scrambled.empty() || scrambled[0] != static_cast<std::uint8_t>(kScrambleMarker[0]))
        return Status::failure(source + ": " + kAlreadyUnencrypted);
    const std::size_t length = scrambled.size();
    if (length < kScrambleOverhead || (length - kScrambleOverhead) % 2 != 0)
        return Status::failure(source + ": damaged scrambled layout (length " +
                               std::to_string(length) + ")");
    // A file cut short loses its trailer first; without this check its cut body would be
    // read from the wrong offsets.
    if (!std::equal(kScrambleTrailer.begin(), kScrambleTrailer.end(),
                    scrambled.end() - static_cast<std::ptrdiff_t>(kScrambleTrailer.size())))
        return Status::failure(source + ": damaged scrambled layout (the trailer " +
                               std::string(kScrambleTrailer) + " is missing)");
    Bytes plain;
    plain.reserve((length - kScrambleOverhead) / 2);
    // Walk the body from the masked first byte down to the masked last one; the unmasked
    // copy at kScrambleBodyStart is not taken.
    const std::size_t tail = kScrambleFillerLength + kScrambleTrailer.size();
    for (std::size_t offset = length - tail - 2; offset >= kScrambleBodyStart + 1; offset -= 2)
        plain.push_back(static_cast<std::uint8_t>(scrambled[offset] ^ kScrambleMask));
    return plain;
}

bool IsScrambledDef(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[7] = {};
    if (!in.read(head, sizeof head))
        return false;
    return std::string_view(head, sizeof head) == kScrambleMarker;
}

Status ScrambleDefFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    if (bytes->size() >= 2 && (*bytes)[0] == static_cast<std::uint8_t>(kScrambleMarker[0]) &&
        (*bytes)[1] == static_cast<std::uint8_t>(kScrambleMarker[1]))
        return Status::failure(path.string() + ": already scrambled");
    if (bytes->empty())
        return Status::failure(path.string() + ": empty file, nothing to scramble");
    return writeFileAtomic(path, scrambleBytes(*bytes));
}

Result<Bytes> UnscrambleDefFile(const std::filesystem::path& path) {
    auto bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return unscrambleBytes(*bytes, path.string());
}

} // namespace calvane
