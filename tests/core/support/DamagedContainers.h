#pragma once

// Damaged definition and link list containers, for every test of their readers: hand-made
// cases, and every proper prefix of a real definition and of a real link list.

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "defs/PlainContainer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvane::test {

// A container written field by field.
class ContainerBuilder {
public:
    ContainerBuilder& int32(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>(u >> shift));
        return *this;
    }
    ContainerBuilder& counts(std::int32_t rows, std::int32_t cols) {
        return int32(rows).int32(cols);
    }
    ContainerBuilder& text(const std::string& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes build() const { return m_bytes; }

private:
    Bytes m_bytes;
};

struct Damage {
    std::string what;
    Bytes plain;
};

// The hand-made cases; truncations of real containers are added by damagedContainers().
inline std::vector<Damage> namedDamage() {
    using B = ContainerBuilder;
    return {
        {"empty file", {}},
        {"row count cut short", {1, 0, 0}},
        {"column count cut short", B().int32(1).text("\x02").build()},
        {"no columns, 2^31-1 rows", B().counts(0x7FFFFFFF, 0).build()},
        {"no columns, 50,000,000 rows", B().counts(50'000'000, 0).build()},
        {"2^31-1 rows in 11 bytes", B().counts(0x7FFFFFFF, 2).text("abc").build()},
        {"2^31-1 columns", B().counts(1, 0x7FFFFFFF).build()},
        {"both counts 2^31-1", B().counts(0x7FFFFFFF, 0x7FFFFFFF).int32(0).build()},
        {"rows × columns past 32 bits", B().counts(0x10000, 0x10000).int32(0).build()},
        {"negative row count", B().counts(-1, 2).build()},
        {"negative column count", B().counts(1, -19).build()},
        {"most negative counts", B().counts(INT32_MIN, INT32_MIN).build()},
        {"cell length past the end", B().counts(1, 2).int32(0x40000000).text("x").build()},
        {"cell length 2^31-1", B().counts(1, 2).int32(0x7FFFFFFF).build()},
        {"negative cell length", B().counts(1, 2).int32(-1).text("abcd").build()},
        {"second cell past the end",
         B().counts(1, 2).int32(1).text("a").int32(5).text("bc").build()},
        {"one cell missing", B().counts(2, 2).int32(0).int32(0).int32(0).build()},
    };
}

// Every field of a container, cut: each proper prefix of a real definition and of a real
// link list.
inline std::vector<Damage> damagedContainers() {
    std::vector<Damage> cases = namedDamage();
    DefLinkList links;
    links.addLinkRow("/bins/car.bin", "/defs/car.def");
    for (const auto& [name, whole] :
         {std::pair<const char*, Bytes>{"definition", DefFile().plainContainer()},
          std::pair<const char*, Bytes>{"link list", encodeContainer(links.table())}})
        for (std::size_t length = 0; length < whole.size(); ++length)
            cases.push_back({std::string(name) + " cut to " + std::to_string(length) + " bytes",
                             Bytes(whole.begin(), whole.begin() + static_cast<long>(length))});
    return cases;
}

// Cuts of a container at every field: at the start and in the middle of each count, each
// cell length and each cell text.
inline std::vector<std::size_t> fieldCuts(const Bytes& container) {
    auto int32At = [&](std::size_t at) {
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(container[at + i]) << (8 * i);
        return u;
    };
    std::vector<std::size_t> cuts = {0, 2, 4, 6};
    for (std::size_t at = 8; at < container.size();) {
        const std::size_t length = int32At(at);
        for (const std::size_t cut : {at, at + 2, at + 4, at + 4 + length / 2})
            if (cut < container.size() && cut > cuts.back())
                cuts.push_back(cut);
        at += 4 + length;
    }
    return cuts;
}

// The hand-made cases and a link list cut at every field: fewer than damagedContainers(),
// for tests that pay a process start for each.
inline std::vector<Damage> damagedAtEveryField() {
    std::vector<Damage> cases = namedDamage();
    DefLinkList links;
    links.addLinkRow("/bins/car.bin", "/defs/car.def");
    const Bytes whole = encodeContainer(links.table());
    for (const std::size_t length : fieldCuts(whole))
        cases.push_back({"link list cut to " + std::to_string(length) + " bytes",
                         Bytes(whole.begin(), whole.begin() + static_cast<long>(length))});
    return cases;
}

} // namespace calvane::test
