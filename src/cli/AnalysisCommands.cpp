// pointers BIN: the calibration pointer table of a bin.

#include "CliArgs.h"
#include "CliDevices.h"
#include "Commands.h"

#include "analysis/AnalysisReports.h"
#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <iostream>

namespace calvane::cli {

namespace {

namespace fs = std::filesystem;
using namespace analysis;

// The editor's caption is the bin's full path, and the reports print it and write beside it.
fs::path fullPath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal();
}

// The user's settings: the byte order bins are loaded with and the link list.
struct CliSettings {
    IniSettingsStore store;
    Settings settings{store, cliProgramFolder()};
};

Result<BinImage> loadBin(const CliSettings& cli, const fs::path& path) {
    return BinImage::load(path, cli.settings.byteConfigMain());
}

// The image convention a bin's pointers follow: one EEC-IV bank, or the banks of an EEC-V.
bool oneBank(const BinImage& image) {
    return image.imageLength() <= kSlotSize;
}

} // namespace

int runPointers(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const CliSettings cli;
    const std::string& path = args.positional()[0];
    auto image = loadBin(cli, fullPath(path));
    if (!image)
        return fail(image.message());
    const bool eeciv = oneBank(*image);
    const auto pointers =
        eeciv ? eecivPointers(image->imageBytes()) : eecvPointers(image->imageBytes());
    if (!pointers)
        return fail(path + (eeciv ? ": the image is too short for the pointer table at 0x22"
                                  : ": no calibration pointer table: none of 0x60, 0x28060, "
                                    "0xE060, 0x22060 holds 0108"));
    const CalBase base(*pointers);
    // The image offset a pointer names: CPU address - 0x2000 in one bank, + 0xC000 (bank 1
    // in its slot) in an EEC-V image.
    const std::uint32_t slot = eeciv ? 0 : 0xE000;
    std::cout << "convention: " << (eeciv ? "EEC-IV" : "EEC-V") << '\n'
              << "table: " << hexAddr(static_cast<std::uint32_t>(pointers->tableOffset)) << '\n';
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k) {
        const std::uint16_t entry = *base[kCalRegisters[k]];
        std::cout << strprintf("REG_%02X %04X base %04X image %s\n", kCalRegisters[k],
                               pointers->words[k], entry, hexAddr(entry + slot).c_str());
    }
    return kExitOk;
}

} // namespace calvane::cli
