#include "FileIO.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace calvane {

namespace fs = std::filesystem;

namespace {

fs::path uniqueSibling(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    return folder / name;
}

} // namespace

Result<Bytes> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Status::failure(path.string() + ": cannot open for reading");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return Status::failure(path.string() + ": cannot read its length");
    in.seekg(0, std::ios::beg);
    Bytes bytes(static_cast<std::size_t>(length));
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        return Status::failure(path.string() + ": read failed");
    return bytes;
}

Status writeFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::path temp = uniqueSibling(path);
    for (int attempt = 0; attempt < 16 && fs::exists(temp, ec); ++attempt)
        temp = uniqueSibling(path);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return Status::failure(path.string() + ": cannot create the file");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return Status::failure(path.string() + ": write failed");
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        return Status::failure(path.string() + ": cannot replace the file: " + reason);
    }
    return Status::success();
}

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace calvane
