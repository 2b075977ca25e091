#include "datalog/CsvLog.h"

#include "util/FileIO.h"
#include "util/Format.h"

namespace calvane::datalog {

namespace {

std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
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
    return first == std::string::npos ? std::string() : rtrim(text.substr(first));
}

} // namespace

std::string csvLogText(const DataLog& log) {
    std::string text = "Time [s]";
    for (const PidRecord& record : log.records())
        text += "," +
                field(record.units.empty() ? record.name : record.name + " [" + record.units + "]");
    text += "\r\n";
    for (const DataLog::Sample& sample : log.history()) {
        text += strprintf("%.3f", static_cast<double>(sample.elapsedMs) / 1000.0);
        for (const std::string& value : sample.values)
            text += "," + field(trimmed(value));
        text += "\r\n";
    }
    return text;
}

Status writeCsvLog(const std::filesystem::path& file, const DataLog& log) {
    const std::string text = csvLogText(log);
    return writeFileAtomic(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace calvane::datalog
