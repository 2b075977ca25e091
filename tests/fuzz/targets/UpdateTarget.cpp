// The update's control file, calvanev3.INF: it comes from a server, and is parsed only after
// its signature holds, but the parser must still take any bytes.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "update/UpdateControl.h"

#include <string>

namespace calvane::fuzz {

namespace {
constexpr std::string_view kName = "update";
} // namespace

int fuzzUpdate(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto control = parseUpdateControl(bytes);
    if (!control) {
        if (control.message().rfind(std::string(kUpdateControlName), 0) != 0)
            violated(kName, "a refusal names the control file");
        return 0;
    }
    if (!isUpdateVersion(control->version) || control->files.empty())
        violated(kName, "an accepted control file has a version and files");
    for (const UpdateFileEntry& file : control->files)
        if (!isPlainUpdateFileName(file.name) || file.size > kUpdateFileMaxBytes)
            violated(kName, "every listed file is a plain name of a possible size");
    if (compareUpdateVersions(control->version, control->version) != 0)
        violated(kName, "a version equals itself");
    const std::string text = formatUpdateControl(*control);
    const auto again = parseUpdateControl(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!again || !(*again == *control))
        violated(kName, "a control file written again reads back the same");
    return 0;
}

} // namespace calvane::fuzz
