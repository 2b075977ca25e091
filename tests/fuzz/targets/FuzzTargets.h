#pragma once

// Entry points of the fuzz targets: one per parser, each taking any bytes. The libFuzzer
// programs and the replay test of the normal suite call the same functions, so a seed that
// once crashed a target is run through exactly the code that crashed.
//
// A target returns 0 for every input. When a property it checks does not hold, it names
// the target and the property on stderr and aborts, which both libFuzzer and the test
// runner report as a failure of that input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace calvane::fuzz {

using EntryPoint = int (*)(const std::uint8_t* data, std::size_t size);

int fuzzContainer(const std::uint8_t* data, std::size_t size);
int fuzzScrambled(const std::uint8_t* data, std::size_t size);
int fuzzDefinition(const std::uint8_t* data, std::size_t size);
int fuzzLinkList(const std::uint8_t* data, std::size_t size);
int fuzzBin(const std::uint8_t* data, std::size_t size);
int fuzzBlock(const std::uint8_t* data, std::size_t size);
int fuzzClipboard(const std::uint8_t* data, std::size_t size);
int fuzzHexCells(const std::uint8_t* data, std::size_t size);
int fuzzNumbers(const std::uint8_t* data, std::size_t size);
int fuzzXls(const std::uint8_t* data, std::size_t size);
int fuzzAnalysis(const std::uint8_t* data, std::size_t size);
int fuzzListing(const std::uint8_t* data, std::size_t size);
int fuzzPid(const std::uint8_t* data, std::size_t size);
int fuzzMaf(const std::uint8_t* data, std::size_t size);
int fuzzUpdate(const std::uint8_t* data, std::size_t size);
int fuzzXdf(const std::uint8_t* data, std::size_t size);
int fuzzTrimLog(const std::uint8_t* data, std::size_t size);

// A target's name is also the name of its seed folder under tests/fuzz/corpus.
struct Target {
    std::string_view name;
    EntryPoint run;
};
std::span<const Target> targets();
const Target* findTarget(std::string_view name);

} // namespace calvane::fuzz
