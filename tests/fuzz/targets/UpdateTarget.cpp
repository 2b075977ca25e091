// The update's control file, calvanev3.INF: it comes from a server, and is parsed only after
// its signature holds, but the parser must still take any bytes. The same bytes go through the
// install journal's parser, which reads what a crash left on disk.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "update/UpdateControl.h"
#include "update/UpdateJournal.h"

#include <string>

namespace calvane::fuzz {

namespace {
constexpr std::string_view kName = "update";

void fuzzJournal(std::span<const std::uint8_t> bytes) {
    const auto journal = parseUpdateJournal(bytes, "J");
    if (!journal) {
        if (journal.message().rfind("J", 0) != 0)
            violated(kName, "a refused journal is named");
        return;
    }
    const std::string text = formatUpdateJournal(*journal);
    const auto again = parseUpdateJournal(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "J");
    if (!again || !(*again == *journal))
        violated(kName, "a journal written again reads back the same");
}

} // namespace

int fuzzUpdate(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    fuzzJournal(bytes);
    const auto control = parseUpdateControl(bytes);
    if (!control) {
        if (control.message().rfind(std::string(kUpdateControlName), 0) != 0)
            violated(kName, "a refusal names the control file");
        return 0;
    }
    if (!isUpdateVersion(control->version) || control->files.empty())
        violated(kName, "an accepted control file has a version and files");
    for (const UpdateFileEntry& file : control->files)
        if (!isPlainUpdateFileName(file.name) || file.size > kUpdateFileMaxBytes ||
            file.mode.value_or(0) > 0777)
            violated(kName, "every listed file is a plain name of a possible size and mode");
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
