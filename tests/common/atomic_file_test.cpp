// Replacing a file whole or not at all, with the mode it should have.
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quorvane {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, so a missing file reads as mode 0.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts the direct entries of the folder, whatever their type, without descending. The tests use
// it to see whether a temporary file is there.
std::size_t files_in(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFile, TheNewBytesReplaceTheFileOnlyAtTheCommit) {
    TempDir dir;
    const std::string path = dir.file("out.csv");
    ASSERT_TRUE(write_file(path, "old"));
    {
        // The inner scope destroys the AtomicFile before the folder is counted again.
        AtomicFile file(path, std::nullopt);
        ASSERT_TRUE(file.write("new "));
        ASSERT_TRUE(file.write("bytes"));
        EXPECT_EQ(read_file(path), "old");
        // Before the commit there are two entries: the untouched old file and the temporary one
        // holding the new bytes.
        EXPECT_EQ(files_in(dir.path()), 2u);
        ASSERT_TRUE(file.commit()) << file.error();
    }
    EXPECT_EQ(read_file(path), "new bytes");
    EXPECT_EQ(files_in(dir.path()), 1u);

    // Given up (a failed export): the old file stays, the temporary one goes.
    { AtomicFile(path, std::nullopt).write("half"); }
    EXPECT_EQ(read_file(path), "new bytes");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

// A given mode wins over the old file's, and the old file's over the one a new file would get.
TEST(AtomicFile, TheModeIsTheGivenOneTheOldFilesOrANewFilesOne) {
    TempDir dir;
    // The umask is fixed so that the first case has a known answer: 0666 without the bits of 027
    // is 0640.
    const mode_t umask_was = ::umask(027);
    const struct {
        const char* name;
        std::optional<mode_t> old_mode;  // none: no old file
        std::optional<mode_t> given;
        mode_t expected;
    } cases[] = {
        {"new file", std::nullopt, std::nullopt, 0640},
        {"old file's mode", 0604, std::nullopt, 0604},
        {"given mode", 0644, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.old_mode) {
            ASSERT_TRUE(write_file(path, "old"));
            // chmod is not subject to the umask, so the old file has exactly this mode. 0604
            // differs from the 0640 of a new file, which shows that it was carried over.
            ASSERT_EQ(::chmod(path.c_str(), *c.old_mode), 0);
        }
        AtomicFile file(path, c.given);
        ASSERT_TRUE(file.write("new") && file.commit()) << file.error();
        EXPECT_EQ(mode_of(path), c.expected);
    }
    ::umask(umask_was);
}

// A link stays a link: the file it names is replaced, beside itself.
TEST(AtomicFile, ALinksTargetIsReplacedAndTheLinkStays) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    ASSERT_TRUE(write_file(dir.file("real/out.svg"), "old"));
    // The link's text is relative, so it is resolved from the folder holding the link, not from
    // the working directory.
    std::filesystem::create_symlink("real/out.svg", dir.file("link.svg"));
    AtomicFile file(dir.file("link.svg"), std::nullopt);
    EXPECT_EQ(file.target(), dir.file("real/out.svg"));
    ASSERT_TRUE(file.write("new") && file.commit()) << file.error();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
    EXPECT_EQ(read_file(dir.file("real/out.svg")), "new");
}

// Every write permission taken away: left alone, by root too.
TEST(AtomicFile, AFileMadeReadOnlyIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.file("frozen.csv");
    ASSERT_TRUE(write_file(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    AtomicFile file(path, std::nullopt);
    // The refusal is known from construction on, before any write is tried.
    EXPECT_TRUE(file.read_only());
    EXPECT_FALSE(file.write("new"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(read_file(path), "old");
    // Counted while the AtomicFile still exists: a refused file has no temporary one beside it.
    EXPECT_EQ(files_in(dir.path()), 1u);
}

}  // namespace
}  // namespace quorvane
