#pragma once

// A log written to its CSV file as it is taken: the header when the file is opened, then
// each finished sample at once, handed to the system before the next is asked for. A log of
// any length, and one whose process is killed, keeps every sample up to the last. (This is an
// append, not a replacement of a whole file: there is no older content to protect.)

#include "datalog/DataLog.h"
#include "util/Status.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace calvane::datalog {

// The folder a log file is to go into exists, is a folder and may be written; otherwise a
// message naming it. Asked before a log starts, so that no sample is taken in vain.
Status checkLogFolder(const std::filesystem::path& file);

class CsvLogStream {
public:
    // Creates or empties the file and writes the header line.
    static Result<std::unique_ptr<CsvLogStream>> open(const std::filesystem::path& file,
                                                      const std::vector<PidRecord>& records);
    ~CsvLogStream();
    CsvLogStream(const CsvLogStream&) = delete;
    CsvLogStream& operator=(const CsvLogStream&) = delete;

    // Writes one finished sample; a failure names the file and the sample.
    Status append(const DataLog::Sample& sample);

    const std::filesystem::path& file() const { return m_file; }
    long samples() const { return m_samples; }

private:
    CsvLogStream(std::filesystem::path file, std::FILE* out)
        : m_file(std::move(file)), m_out(out) {}
    Status write(const std::string& line);

    std::filesystem::path m_file;
    std::FILE* m_out;
    long m_samples = 0;
};

} // namespace calvane::datalog
