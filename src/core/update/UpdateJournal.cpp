/*
 * Turns an update journal into its text form and back. formatUpdateJournal writes the format line,
 * then one "new" line for each file being installed and one "old" line for each previous file.
 * parseUpdateJournal reads that text line by line and sends each row to the installing or previous
 * list by its four-character prefix. The fields of each file are written and read by
 * formatUpdateFileFields and parseUpdateFileFields, so the two directions stay matched.
 */
#include "UpdateJournal.h"

namespace calvane {

std::string formatUpdateJournal(const UpdateJournal& journal) {
    std::string text = std::string(kUpdateJournalFormatLine) + "\n";
    for (const UpdateFileEntry& file : journal.installing)
        text += "new " + formatUpdateFileFields(file) + "\n";
    for (const UpdateFileEntry& file : journal.previous)
        text += "old " + formatUpdateFileFields(file) + "\n";
    return text;
}

Result<UpdateJournal> parseUpdateJournal(std::span<const std::uint8_t> bytes,
                                         const std::string& fileName) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A journal can list a file both as new and as old, so it may be up to twice the size a
    // control file is allowed.
    if (text.size() > kUpdateControlMaxBytes * 2)
        return Status::failure(fileName + ": larger than any journal");
    UpdateJournal journal;
    std::size_t start = 0;
    for (std::size_t line = 1; start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        // Every line, the last one included, must end in a newline, as formatUpdateJournal writes
        // it; a final row without one counts as cut off.
        if (end == std::string_view::npos)
            return Status::failure(fileName + " line " + std::to_string(line) + ": cut off");
        const std::string_view row = text.substr(start, end - start);
        start = end + 1;
        const auto failure = [&](const std::string& defect) {
            return Status::failure(fileName + " line " + std::to_string(line) + ": " + defect);
        };
        if (line == 1) {
            if (row != kUpdateJournalFormatLine)
                return failure("not an update journal");
            continue;
        }
        // substr clamps at the row's end, so a row shorter than four characters gives a shorter
        // kind that matches neither prefix.
        const std::string_view kind = row.substr(0, 4);
        if (kind != "new " && kind != "old ")
            return failure("expected new or old");
        auto entry = parseUpdateFileFields(row.substr(4));
        if (!entry)
            return failure(entry.message());
        (kind == "new " ? journal.installing : journal.previous).push_back(std::move(*entry));
    }
    // start stays 0 only for empty text, since each scanned line moves it past its newline; text
    // holding just the format line gives an empty journal, not a failure.
    if (start == 0)
        return Status::failure(fileName + ": empty");
    return journal;
}

} // namespace calvane
