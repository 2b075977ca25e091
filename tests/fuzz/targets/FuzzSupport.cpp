/*
 * Gives the targets their shared means: violated prints the target and the property to stderr and
 * aborts, scratchFolder makes a folder of its own with mkdtemp on the first call and removes it at
 * exit, and putFile and getFile write and read whole binary files, aborting through violated when
 * the stream fails.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace calvane::fuzz {

namespace fs = std::filesystem;

void violated(std::string_view target, std::string_view property) {
    std::fprintf(stderr, "fuzz target %.*s: property violated: %.*s\n",
                 static_cast<int>(target.size()), target.data(), static_cast<int>(property.size()),
                 property.data());
    // abort does not flush C streams, so the report is flushed first.
    std::fflush(stderr);
    std::abort();
}

namespace {

fs::path makeScratchFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // /tmp is used when the system's temporary directory cannot be found.
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "calvane-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern, so pattern then names the folder it made.
    if (::mkdtemp(pattern.data()) == nullptr)
        violated("support", "a scratch folder can be made");
    return pattern;
}

void removeScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal at exit from throwing.
    fs::remove_all(scratchFolder(), ec);
}

} // namespace

const fs::path& scratchFolder() {
    // Never destroyed, so the clean-up at exit still has the name.
    static const fs::path* const folder = [] {
        const auto* made = new fs::path(makeScratchFolder());
        std::atexit(removeScratchFolder);
        return made;
    }();
    return *folder;
}

void putFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        violated("support", "the scratch file can be written");
}

Bytes getFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        violated("support", "the scratch file can be read");
    // The whole file is read in binary; an empty file gives empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace calvane::fuzz
