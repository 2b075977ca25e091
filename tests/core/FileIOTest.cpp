/*
 * Checks readFileBytes, writeFileAtomic and temporaryPathFor on real files, each test in a fresh
 * TempDir. Reads succeed only for regular files, reached directly or through a link, and each
 * failure message names both the path and the cause. Saves replace the content, keep the
 * permission bits and write through chains of links, relative or dangling, to the target. They
 * refuse read-only files and folders and leave them as they were, and they clear a stale temporary
 * that a killed save left beside the file.
 */
#include "util/FileIO.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

namespace fs = std::filesystem;

using test::readBytes;
using test::TempDir;
using test::writeBytes;

const Bytes kNew = {'n', 'e', 'w'};
// kOld is a plain byte vector for the writeBytes and readBytes helpers, and is converted to Bytes
// where a result of the file helpers is compared with it.
const std::vector<unsigned char> kOld = {'o', 'l', 'd', '!'};

fs::perms permsOf(const fs::path& path) {
    // Keeps only the bits inside fs::perms::mask, so the result compares directly with the modes
    // the tests set through fs::permissions.
    return fs::status(path).permissions() & fs::perms::mask;
}

TEST(FileRead, OnlyRegularFilesAreRead) {
    TempDir dir;
    fs::create_directories(dir / "bins.bin");
    writeBytes(dir / "real.bin", kOld);
    fs::create_symlink(dir / "real.bin", dir / "link.bin");

    struct Case {
        fs::path path;
        const char* says; // empty: read
    };
    // The real file and a link to it must both read back the four planted bytes, while a missing
    // path, a folder and the /dev/null device must each fail with their own phrase.
    const std::vector<Case> cases = {
        {dir / "real.bin", ""},
        {dir / "link.bin", ""},
        {dir / "none.bin", "no such file"},
        {dir / "bins.bin", "is a folder"},
        {"/dev/null", "not a regular file"},
    };
    for (const Case& c : cases) {
        const Result<Bytes> read = readFileBytes(c.path);
        // An empty expected phrase marks a case that must read, so it checks the bytes against
        // kOld and skips the message checks.
        if (std::string(c.says).empty()) {
            ASSERT_TRUE(read.ok()) << read.message();
            EXPECT_EQ(*read, Bytes(kOld.begin(), kOld.end()));
            continue;
        }
        ASSERT_FALSE(read.ok()) << c.path;
        // Each failure message must carry the full path as well as the phrase, so the user can
        // tell which file was meant.
        EXPECT_NE(read.message().find(c.path.string()), std::string::npos) << read.message();
        EXPECT_NE(read.message().find(c.says), std::string::npos) << read.message();
    }
}

TEST(FileWrite, ReplacesTheContentAndKeepsThePermissions) {
    TempDir dir;
    const fs::path file = dir / "car.bin";
    writeBytes(file, kOld);
    // One file is saved once per mode, and each round sets the mode just before saving, so the
    // file must come out with exactly that mode; the last mode adds owner execute and group write.
    for (const fs::perms mode :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
          fs::perms::owner_all | fs::perms::group_write}) {
        fs::permissions(file, mode);
        ASSERT_TRUE(writeFileAtomic(file, kNew).ok());
        EXPECT_EQ(readBytes(file), std::vector<unsigned char>(kNew.begin(), kNew.end()));
        EXPECT_EQ(permsOf(file), mode);
    }
}

TEST(FileWrite, WritesThroughSymbolicLinksToTheirTarget) {
    TempDir dir;
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "eec_def.cfg";
    writeBytes(target, kOld);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A relative link, and a link to that link.
    fs::create_symlink(fs::path("real") / "eec_def.cfg", dir / "link.cfg");
    fs::create_symlink(dir / "link.cfg", dir / "link2.cfg");

    // Each save goes through a link and must leave the link itself in place while the new bytes
    // and the owner-only mode land on the target; link2.cfg needs two hops to get there.
    for (const char* name : {"link.cfg", "link2.cfg"}) {
        ASSERT_TRUE(writeFileAtomic(dir / name, kNew).ok()) << name;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / name))) << name;
        EXPECT_EQ(readBytes(target), std::vector<unsigned char>(kNew.begin(), kNew.end()));
        EXPECT_EQ(permsOf(target), fs::perms::owner_read | fs::perms::owner_write);
    }

    // A dangling link names the file a save creates.
    fs::create_symlink(dir / "real" / "later.bin", dir / "later.bin");
    // The save must create real/later.bin where the link points, and must not replace the dangling
    // link with a regular file.
    ASSERT_TRUE(writeFileAtomic(dir / "later.bin", kNew).ok());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "later.bin")));
    EXPECT_EQ(readBytes(dir / "real" / "later.bin").size(), kNew.size());

    // Links that point at each other end in a message, not a hang.
    fs::create_symlink(dir / "loop2", dir / "loop1");
    fs::create_symlink(dir / "loop1", dir / "loop2");
    const Status looped = writeFileAtomic(dir / "loop1", kNew);
    EXPECT_FALSE(looped.ok());
    // The looping chain must fail with a message that mentions symbolic links.
    EXPECT_NE(looped.message().find("symbolic link"), std::string::npos) << looped.message();
}

TEST(FileWrite, ReadOnlyFilesAndFoldersAreRefusedAndLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "locked.bin";
    writeBytes(file, kOld);
    // Owner and group may only read, so every save below must fail before anything changes,
    // whether it names the file or the link made next.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(file, dir / "to-locked.bin");
    fs::create_directories(dir / "folder.bin");

    for (const fs::path& path : {file, dir / "to-locked.bin"}) {
        const Status st = writeFileAtomic(path, kNew);
        ASSERT_FALSE(st.ok()) << path;
        EXPECT_NE(st.message().find(path.string()), std::string::npos) << st.message();
        EXPECT_NE(st.message().find("read-only"), std::string::npos) << st.message();
        // Checked after each refused save: the four old bytes are still in the file.
        EXPECT_EQ(readBytes(file), kOld);
    }
    const Status folder = writeFileAtomic(dir / "folder.bin", kNew);
    EXPECT_FALSE(folder.ok());
    // A folder at the target path is refused and stays a folder.
    EXPECT_TRUE(fs::is_directory(dir / "folder.bin"));
    // After the refused saves, no temporary for locked.bin is left behind.
    EXPECT_FALSE(fs::exists(temporaryPathFor(file)));
}

TEST(FileWrite, ATemporaryLeftByAKilledSaveIsRemoved) {
    TempDir dir;
    const fs::path file = dir / "car.bin";
    writeBytes(file, kOld);
    const fs::path temp = temporaryPathFor(file);
    // The temporary belongs in the same folder as the file but under a different name.
    EXPECT_EQ(temp.parent_path(), file.parent_path());
    EXPECT_NE(temp.filename(), file.filename());
    // What a save killed half-way leaves: the temporary, cut short, read-only even.
    writeBytes(temp, {'h', 'a'});
    // The leftover is two bytes long and read-only, and it must not stop the next save.
    fs::permissions(temp, fs::perms::owner_read);

    ASSERT_TRUE(writeFileAtomic(file, kNew).ok());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(readBytes(file), std::vector<unsigned char>(kNew.begin(), kNew.end()));
    // Nothing else is left beside the file.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    // Only car.bin may remain, so both the stale temporary and any temporary made by this save are
    // gone.
    EXPECT_EQ(entries, 1);
}

TEST(FileWrite, AMissingFolderIsReportedWithThePath) {
    TempDir dir;
    const fs::path file = dir / "no-folder" / "car.bin";
    // The parent folder does not exist, so the save fails, and its message must carry the full
    // intended path.
    const Status st = writeFileAtomic(file, kNew);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.message().find(file.string()), std::string::npos) << st.message();
}

} // namespace
} // namespace calvane
