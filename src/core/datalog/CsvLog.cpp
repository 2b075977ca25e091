/*
 * Writes a data log as comma-separated values and reads such files back. Writing builds a header
 * from the PID records and one line per sample, passing each value through field for quoting.
 * Reading parses records with csvLine and requires the first field of the first record to be the
 * time title. Every later record must hold as many fields as the header.
 */
#include "datalog/CsvLog.h"

#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <optional>

namespace calvane::datalog {

namespace {

std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // Example: a"b is written as "a""b": each inner quote is doubled and the whole field is
    // wrapped in quotes.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Only spaces are stripped from the front; rtrim handles the end.
    return first == std::string::npos ? std::string() : rtrim(text.substr(first));
}

// The fields of the line that starts at `at`, which moves past its line end; a quoted field
// may hold line ends. None for a quote left open. Runs of plain characters are taken whole
// and room for `expected` fields is made at once: a long log holds millions of them.
std::optional<std::vector<std::string>> csvLine(std::string_view text, std::size_t& at,
                                                std::size_t expected = 1) {
    std::vector<std::string> fields;
    fields.reserve(std::max<std::size_t>(expected, 1));
    // A line always yields at least one field, so an empty line gives one empty field and front()
    // is always valid.
    fields.emplace_back();
    bool quoted = false;
    while (at < text.size()) {
        if (quoted) {
            // Quoted text up to the next quote is taken in one append. If no quote is left, the
            // loop ends still quoted and the line is rejected.
            const std::size_t quote = std::min(text.find('"', at), text.size());
            fields.back().append(text.substr(at, quote - at));
            at = quote;
            if (at == text.size())
                break;
            // A doubled quote stands for one quote and keeps the field open. Any other character
            // closes the quote and is then read as plain text.
            if (++at < text.size() && text[at] == '"')
                fields.back() += text[at++];
            else
                quoted = false;
            continue;
        }
        const std::size_t stop = std::min(text.find_first_of(",\"\r\n", at), text.size());
        fields.back().append(text.substr(at, stop - at));
        at = stop;
        if (at == text.size())
            break;
        // A quote opens quoting anywhere in a field. A carriage return is dropped without ending
        // the line; only a line feed ends it. Example: 1.000,"a,b",3 followed by CR LF gives the
        // fields 1.000, a,b and 3.
        const char c = text[at++];
        if (c == '"')
            quoted = true;
        else if (c == ',')
            fields.emplace_back();
        else if (c == '\n')
            break;
    }
    if (quoted)
        return std::nullopt;
    return fields;
}

} // namespace

std::string csvHeaderLine(const std::vector<PidRecord>& records) {
    std::string text = "Time [s]";
    for (const PidRecord& record : records)
        text += "," +
                field(record.units.empty() ? record.name : record.name + " [" + record.units + "]");
    return text + "\r\n";
}

std::string csvSampleLine(const DataLog::Sample& sample) {
    // Example: 1234 ms is written as 1.234.
    std::string text = strprintf("%.3f", static_cast<double>(sample.elapsedMs) / 1000.0);
    for (const std::string& value : sample.values)
        text += "," + field(trimmed(value));
    return text + "\r\n";
}

std::string csvLogText(const DataLog& log) {
    std::string text = csvHeaderLine(log.records());
    for (const DataLog::Sample& sample : log.history())
        text += csvSampleLine(sample);
    return text;
}

Status writeCsvLog(const std::filesystem::path& file, const DataLog& log) {
    const std::string text = csvLogText(log);
    // The whole text is built first and then handed to writeFileAtomic as one span of bytes.
    return writeFileAtomic(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<std::vector<std::vector<std::string>>> readCsvLogValues(const std::filesystem::path& file) {
    Result<LogTable> table = readCsvLogTable(file);
    if (!table)
        return table.status();
    // Only the rows are returned; the column titles are dropped.
    return std::move(table->rows);
}

Result<LogTable> readCsvLogTable(const std::filesystem::path& file) {
    Result<Bytes> bytes = readFileBytes(file);
    if (!bytes)
        return bytes.status();
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t at = 0;
    const std::optional<std::vector<std::string>> header = csvLine(text, at);
    // The first field must be exactly "Time [s]", the title csvHeaderLine writes.
    if (!header || header->front() != "Time [s]")
        return Status::failure(file.string() + ": not a log of comma-separated values");
    LogTable table;
    // The titles leave out the time column, just as each row does once its first field is erased.
    table.titles.assign(header->begin() + 1, header->end());
    // Room is made for one row per remaining line feed. Line feeds inside quoted fields can only
    // make this too large.
    table.rows.reserve(static_cast<std::size_t>(std::count(text.begin() + at, text.end(), '\n')));
    // line counts records, starting at 2 for the first after the header, so a message can name the
    // record that failed.
    for (int line = 2; at < text.size(); ++line) {
        std::optional<std::vector<std::string>> fields = csvLine(text, at, header->size());
        // A quote left open or a different field count fails the whole read. A file that ends with
        // a line end stops the loop without an empty record.
        if (!fields || fields->size() != header->size())
            return Status::failure(strprintf("%s: line %d does not hold %zu fields",
                                             file.string().c_str(), line, header->size()));
        fields->erase(fields->begin());
        table.rows.push_back(std::move(*fields));
    }
    return table;
}

} // namespace calvane::datalog
