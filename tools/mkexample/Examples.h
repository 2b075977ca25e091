#pragma once

#include "Calibration.h"
#include "defs/DefFile.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvane::examples {

// How IdentifyStrategy is meant to recognise an example's file.
enum class IdRoute { FirstMarkerSet, SecondMarkerSet, HexText };

// FindBank has no number for the one bank of an EEC-IV image.
inline constexpr int kSingleBank = -1;

struct BankPlacement {
    int bank;                 // 0, 1, 8, 9 or kSingleBank
    std::size_t fileOffset;   // where the bank starts in the file
    std::uint32_t slotOffset; // where normalising puts it
    Bytes bytes;              // the bank's 0xE000 bytes
};

struct Example {
    std::string fileName;
    std::string strategy;
    IdRoute route;
    std::size_t routeOffset; // file offset of the key word, or of the '.' of ".HEX"
    int bankCount;           // picks the bank-8 signature FindBank looks for
    int countBanks;          // what CountBanks answers for the file
    std::uint32_t imageLength;
    Bytes file;
    std::vector<BankPlacement> banks;
    DefFile definition;
    std::vector<WrittenTag> tags;
};

std::string definitionFileName(const std::string& strategy);

// Each family builds its banks and parameters and lays them out as files.
Result<std::vector<Example>> buildEec4Examples();
Result<Example> buildTwoBankExample();
Result<Example> buildFourBankExample();

// Every bundled example, in a fixed order.
Result<std::vector<Example>> buildExamples();

} // namespace calvane::examples
