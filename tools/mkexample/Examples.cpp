/*
 * Names definition files after their strategy and builds every example, stopping at the first
 * family that fails.
 */
#include "Examples.h"

namespace calvane::examples {

std::string definitionFileName(const std::string& strategy) {
    // E.g. "A9L" gives "A9L.def".
    return strategy + ".def";
}

Result<std::vector<Example>> buildExamples() {
    Result<std::vector<Example>> all = buildEec4Examples();
    if (!all)
        return all;
    Result<Example> twoBank = buildTwoBankExample();
    if (!twoBank)
        return twoBank.status();
    all->push_back(std::move(*twoBank));
    Result<Example> fourBank = buildFourBankExample();
    if (!fourBank)
        return fourBank.status();
    all->push_back(std::move(*fourBank));
    return all;
}

} // namespace calvane::examples
