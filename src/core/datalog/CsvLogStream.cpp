/*
 * Writes a log's CSV file while the log runs: open checks the folder, creates or empties the file
 * and writes the header line, and append then writes one sample line at a time. Both pass through
 * write, which flushes after each line, so a failure is reported at the line that caused it. The
 * stream owns the FILE handle from open on and closes it when destroyed.
 */
#include "datalog/CsvLogStream.h"

#include "datalog/CsvLog.h"
#include "util/Format.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace calvane::datalog {

Status checkLogFolder(const std::filesystem::path& file) {
    // A bare file name has no parent part, so its folder is the working directory: "run.csv"
    // checks ".".
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    // The error_code overload does not throw; a status that could not be read fails the exists
    // test, so it is reported as a missing folder.
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status))
        return Status::failure(file.string() + ": the folder " + folder.string() +
                               " does not exist");
    if (!std::filesystem::is_directory(status))
        return Status::failure(file.string() + ": " + folder.string() + " is not a folder");
    // Creating a file in a folder needs both write and search permission on that folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Status::failure(file.string() + ": the folder " + folder.string() +
                               " may not be written");
    return Status::success();
}

Result<std::unique_ptr<CsvLogStream>> CsvLogStream::open(const std::filesystem::path& file,
                                                         const std::vector<PidRecord>& records) {
    if (Status folder = checkLogFolder(file); !folder)
        return folder;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return Status::failure(file.string() + ": cannot be written (" + std::strerror(errno) +
                               ")");
    // The stream owns the handle before the header is written, so a failed header still closes the
    // file on return.
    std::unique_ptr<CsvLogStream> stream(new CsvLogStream(file, out));
    if (Status header = stream->write(csvHeaderLine(records)); !header)
        return header;
    return stream;
}

CsvLogStream::~CsvLogStream() {
    std::fclose(m_out);
}

Status CsvLogStream::append(const DataLog::Sample& sample) {
    if (Status written = write(csvSampleLine(sample)); !written)
        return Status::failure(
            strprintf("%s (sample %ld)", written.message().c_str(), m_samples + 1));
    ++m_samples;
    return Status::success();
}

Status CsvLogStream::write(const std::string& line) {
    // Flushed line by line: what the process has written survives its being killed.
    if (std::fwrite(line.data(), 1, line.size(), m_out) != line.size() || std::fflush(m_out) != 0)
        return Status::failure(m_file.string() + ": the log could not be written (" +
                               std::strerror(errno) + ")");
    return Status::success();
}

} // namespace calvane::datalog
