/*
 * Builds the opening text of the EEC-V listing from the bin path and the pointer of each register
 * in kCalRegisters. Only F8 and F6 get a second value: the pointer plus kEecvBaseShift.
 */
#include "analysis/EecvTrendsHeader.h"

#include "analysis/CodeScan.h"
#include "util/Format.h"

namespace calvane::analysis {

std::string eecvListingHeader(const std::filesystem::path& binPath, const CalBase& base) {
    std::string out = strprintf("%s\n\n", binPath.string().c_str());
    out += "Calibration Pointers:\n\n";
    for (const int reg : kCalRegisters) {
        // The entry is dereferenced without a check, so every register in kCalRegisters is
        // expected to have a pointer here.
        const unsigned entry = *base[reg];
        if (reg == 0xF8)
            out += strprintf("  cal_ptr[%02X] = %04X Spark = %04X\n", reg, entry,
                             entry + kEecvBaseShift);
        else if (reg == 0xF6)
            out += strprintf("  cal_ptr[%02X] = %04X Fuel  = %04X\n", reg, entry,
                             entry + kEecvBaseShift);
        else
            out += strprintf("  cal_ptr[%02X] = %04X\n", reg, entry);
    }
    out += "\n\nCalibration Addresses\n\n";
    return out;
}

} // namespace calvane::analysis
