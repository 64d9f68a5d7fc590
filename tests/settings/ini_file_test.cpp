/*
 * Pins down how an INI file is read, changed and shared with others who write to it. Tables of
 * cases fix the parsing, the exact bytes a write leaves behind, and the entries that are refused.
 * The later tests cover the link to the disk: a read reflects what the file holds now, and a write
 * changes the current file, not an older copy. With deferred saving, changes are laid over the
 * file's content for reads and reach the disk at a flush or when deferring ends.
 */
#include "settings/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "settings/safe_entry.h"
#include "support/temp_dir.h"

namespace quorvane::settings {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Tells a missing key from a key with an empty value, which reads as "".
constexpr std::optional<std::string> kAbsent = std::nullopt;

TEST(IniFile, ReadsAsTheProfileReaderDoes) {
    struct Case {
        const char* what;
        std::string file;
        std::string section;
        std::string key;
        std::optional<std::string> value;
    };
    const std::string long_value(1500, 'x');
    // The NUL case passes its length, 14, because a string built from the bare literal would stop
    // at the NUL and lose the "cd" and the line end that the reader has to ignore.
    const Case cases[] = {
        {"case-blind names", "[options]\r\nipaddress=1.2.3.4\r\n", "OPTIONS", "IpAddress",
         "1.2.3.4"},
        {"after the first =", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        {"trimmed", "[S]\r\nK=  1 \t \r\n", "S", "K", "1"},
        {"blanks around the key", "[S]\r\n  K \t= v\r\n", "S", "k", "v"},
        {"cut to 1023", "[S]\r\nK=" + long_value + "\r\n", "S", "K", std::string(1023, 'x')},
        {"ends at NUL", std::string("[S]\r\nK=ab\0cd\r\n", 14), "S", "K", "ab"},
        {"LF-only lines", "[S]\nA=1\nK=v\n", "S", "K", "v"},
        {"no line end at the end", "[S]\r\nK=v", "S", "K", "v"},
        {"empty value", "[S]\r\nK=\r\n", "S", "K", ""},
        {"first of two", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1"},
        {"repeated section", "[S]\r\nA=1\r\n[T]\r\n[s]\r\nK=2\r\n", "S", "K", "2"},
        {"header with blanks", "  [ S ]  \r\nK=v\r\n", "S", "K", "v"},
        {"missing key", "[S]\r\nA=1\r\n", "S", "K", kAbsent},
        {"key of another section", "[S]\r\n[T]\r\nK=1\r\n", "S", "K", kAbsent},
        {"before any section", "K=1\r\n[S]\r\n", "S", "K", kAbsent},
        {"comment is no key", "[S]\r\n;K=1\r\n", "S", "K", kAbsent},
        {"missing file", "", "S", "K", kAbsent},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("config.ini");
        // Empty text stands for no file at all, so the "missing file" case reads from a path that
        // does not exist.
        if (!c.file.empty()) {
            ASSERT_TRUE(write_file(path, c.file));
        }
        IniFile ini(path);
        EXPECT_EQ(ini.read(c.section, c.key), c.value) << c.what;
    }
}

TEST(IniFile, WritesAsTheProfileWriterDoes) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nothing: no file
        std::string section;
        std::string key;
        std::string value;
        std::string after;
    };
    // Expected texts are compared byte for byte. A replaced value leaves everything up to the "="
    // as it was, so writing N0CALL over n0call keeps the lower case. A new key goes right after
    // the last key of its section, before the blank line that parts it from the next. Any save
    // turns bare LF into CR LF in the whole file, also on lines it does not otherwise touch.
    const Case cases[] = {
        {"in place", "[S]\r\nA=1\r\nB=2\r\n", "S", "A", "9", "[S]\r\nA=9\r\nB=2\r\n"},
        {"new key after the last key of its section", "[S]\r\nA=1\r\n\r\n[T]\r\nX=1\r\n", "S", "B",
         "2", "[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nX=1\r\n"},
        {"new key in an empty section", "[S]\r\n[T]\r\n", "S", "A", "1", "[S]\r\nA=1\r\n[T]\r\n"},
        {"new section at the end", "[S]\r\nA=1\r\n", "T", "X", "1", "[S]\r\nA=1\r\n[T]\r\nX=1\r\n"},
        {"no file yet", std::nullopt, "S", "A", "1", "[S]\r\nA=1\r\n"},
        {"empty file", "", "S", "A", "", "[S]\r\nA=\r\n"},
        {"case-blind, spelling kept", "[Stations]\r\nn0call=JM19HN\r\n", "STATIONS", "N0CALL",
         "JN19HN", "[Stations]\r\nn0call=JN19HN\r\n"},
        {"hand edit kept, lines end in CR LF", "; mine\n[S]\n\n A = 1 \n; note\nB=2\n", "S", "B",
         "3", "; mine\r\n[S]\r\n\r\n A = 1 \r\n; note\r\nB=3\r\n"},
        {"value written unchanged", "[S]\r\nA=1\r\n", "S", "A", "  x=y ", "[S]\r\nA=  x=y \r\n"},
        {"into the first of two sections", "[S]\r\nA=1\r\n[T]\r\n[S]\r\nB=2\r\n", "S", "C", "3",
         "[S]\r\nA=1\r\nC=3\r\n[T]\r\n[S]\r\nB=2\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("config.ini");
        // Without a value the file is not created; with "" it exists and is empty. A write has to
        // cope with both.
        if (c.before) {
            ASSERT_TRUE(write_file(path, *c.before));
        }
        IniFile ini(path);
        EXPECT_EQ(ini.write(c.section, c.key, c.value), WriteResult::kSaved) << c.what;
        EXPECT_EQ(read_file(path), c.after) << c.what;
    }
}

TEST(IniFile, RefusesWhatCouldChangeTheStructure) {
    struct Case {
        std::string key;
        std::string value;
        EntryRefusal reason;
    };
    // The literal with \x01 is split because C and A are hex digits and would be read as part of
    // the escape. The last value gives its length, 5, so that the NUL and what follows it are
    // really in the string.
    const Case cases[] = {
        {"", "JM19HN", EntryRefusal::kEmptyKey},
        {" N0CALL", "JM19HN", EntryRefusal::kKeyEdgeIsBlank},
        {"N0CALL\t", "JM19HN", EntryRefusal::kKeyEdgeIsBlank},
        {"[OPTIONS]", "JM19HN", EntryRefusal::kKeyHoldsReservedChar},
        {"A=B", "JM19HN", EntryRefusal::kKeyHoldsReservedChar},
        {"N0CALL;", "JM19HN", EntryRefusal::kKeyHoldsReservedChar},
        {"N0\x01"
         "CALL",
         "JM19HN", EntryRefusal::kKeyHoldsControlChar},
        {"N0CALL\x7f", "JM19HN", EntryRefusal::kKeyHoldsControlChar},
        {"N0CALL", "JM19\r\n[OPTIONS]", EntryRefusal::kValueHoldsLineBreak},
        {"N0CALL", "JM19\nHN", EntryRefusal::kValueHoldsLineBreak},
        {"N0CALL", std::string("JM\0HN", 5), EntryRefusal::kValueHoldsLineBreak},
    };
    TempDir dir;
    const std::string path = dir.file("config.ini");
    const std::string before = "[STATIONS]\r\nN0CALL=JM19HN\r\n";
    ASSERT_TRUE(write_file(path, before));
    IniFile ini(path);
    for (const Case& c : cases) {
        // refusal_of names the reason, while write only answers kRefused; both are checked so that
        // they cannot drift apart.
        EXPECT_EQ(refusal_of(c.key, c.value), c.reason) << refusal_name(c.reason);
        EXPECT_EQ(ini.write("STATIONS", c.key, c.value), WriteResult::kRefused);
    }
    // One comparison after the loop is enough: a single refused entry that got through would have
    // changed the text.
    EXPECT_EQ(read_file(path), before);
    // What a station key may hold: SSIDs, slashes, bytes beyond ASCII.
    EXPECT_FALSE(refusal_of("EA6/N0CALL-9", "JM19HN"));
    // The literal is split so that B1 is not taken into the hex escape. Where char is signed, the
    // byte 0xc4 is negative, so a plain "less than a blank" test for control characters would
    // wrongly refuse it.
    EXPECT_FALSE(
        refusal_of("\xc4"
                   "B1",
                   "JM19HN"));
}

TEST(IniFile, AnUnchangedValueWritesNothing) {
    TempDir dir;
    const std::string path = dir.file("config.ini");
    ASSERT_TRUE(write_file(path, "[S]\r\nA = 1\r\n"));
    IniFile ini(path);
    const FileStamp before = stamp_of(path);
    // Names match without regard to case, but the value is compared with the raw text after the
    // "=", which is " 1" here, blank included.
    EXPECT_EQ(ini.write("s", "a", " 1"), WriteResult::kUnchanged);
    // An equal stamp shows that the file was left alone, not rewritten with the same content.
    EXPECT_EQ(stamp_of(path), before);
    // Equal once trimmed is not equal as stored: the profile writer would rewrite it.
    EXPECT_EQ(ini.write("S", "A", "1"), WriteResult::kSaved);
    // The blank before the "=" belongs to the kept part of the line; the one after it belonged to
    // the old value and went with it.
    EXPECT_EQ(read_file(path), "[S]\r\nA =1\r\n");
}

TEST(IniFile, SavedFileIsTheUsersOnly) {
    TempDir dir;
    const std::string path = dir.file("config.ini");
    // With the mask cleared, the system removes no permission bits, so the 0600 found below must
    // come from the store itself.
    const mode_t old_mask = ::umask(0);
    IniFile ini(path);
    EXPECT_EQ(ini.write("OPTIONS", "ConnString", "user N0CALL pass 13023"), WriteResult::kSaved);
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(IniFile, SeesChangesMadeOnDiskByOthers) {
    TempDir dir;
    const std::string path = dir.file("config.ini");
    ASSERT_TRUE(write_file(path, "[STATIONS]\r\nN0CALL=JM19HN\r\n"));
    IniFile ini(path);
    // This first read matters: from here on the store could answer from memory, and the reads
    // below show that it notices newer content.
    ASSERT_EQ(ini.read("STATIONS", "N0CALL"), "JM19HN");

    // In place, same size, at once: nothing but the bytes tells it apart.
    ASSERT_TRUE(write_file(path, "[STATIONS]\r\nN0CALL=JN19HN\r\n"));
    EXPECT_EQ(ini.read("STATIONS", "N0CALL"), "JN19HN");
    ASSERT_TRUE(write_file(path, "[STATIONS]\r\nN0CALL=JO19HN\r\n"));
    EXPECT_EQ(ini.read("STATIONS", "N0CALL"), "JO19HN");

    // Another copy of the program saves (a new file renamed over the old one).
    IniFile other(path);
    ASSERT_EQ(other.write("STATIONS", "N1CALL", "EM23LA"), WriteResult::kSaved);
    // The first store has not been told of the other's save; it finds the new key by looking at
    // the file again.
    EXPECT_EQ(ini.read("STATIONS", "N1CALL"), "EM23LA");
    // ... and our write keeps theirs.
    ASSERT_EQ(ini.write("STATIONS", "N2CALL", "MN23AB"), WriteResult::kSaved);
    EXPECT_EQ(other.read("STATIONS", "N2CALL"), "MN23AB");
    // Neither writer lost the other's key, and each new key was added at the end of the section.
    EXPECT_EQ(read_file(path), "[STATIONS]\r\nN0CALL=JO19HN\r\nN1CALL=EM23LA\r\nN2CALL=MN23AB\r\n");

    ASSERT_EQ(std::remove(path.c_str()), 0);
    // A deleted file reads as missing; the values known before are not served from memory.
    EXPECT_EQ(ini.read("STATIONS", "N0CALL"), kAbsent);
}

// On kernels whose file times have the clock tick's resolution, a change soon after a read can
// leave size, inode and modification time as they were. Forcing the same time shows that the
// bytes are compared then.
TEST(IniFile, SeesAChangeThatKeepsTheStamp) {
    TempDir dir;
    const std::string path = dir.file("config.ini");
    timespec now{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    now.tv_sec += 1;  // still the same tick by the time we read, whatever the machine's speed
    // utimensat takes the access time first and the modification time second; both are set to the
    // same instant.
    const timespec same_tick[2] = {now, now};
    ASSERT_TRUE(write_file(path, "[S]\r\nK=1\r\n"));
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), same_tick, 0), 0);
    IniFile ini(path);
    ASSERT_EQ(ini.read("S", "K"), "1");
    const FileStamp first = stamp_of(path);

    ASSERT_TRUE(write_file(path, "[S]\r\nK=2\r\n"));
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), same_tick, 0), 0);
    // This is the premise of the test: the new text has the same length and the times are forced,
    // so the stamp is equal. If it differed, the read below would prove nothing about comparing
    // bytes.
    ASSERT_EQ(stamp_of(path), first);
    EXPECT_EQ(ini.read("S", "K"), "2");
}

// Follows a pending change from the write, through reads, to the disk, with another writer
// stepping in before the flush.
TEST(IniFile, DeferredSavingKeepsChangesUntilFlush) {
    TempDir dir;
    const std::string path = dir.file("config.ini");
    const std::string before = "[STATIONS]\r\nN0CALL=JM19HN\r\n";
    ASSERT_TRUE(write_file(path, before));
    IniFile ini(path);
    ini.set_deferred_saving(true);
    EXPECT_EQ(ini.write("STATIONS", "N1CALL", "EM23LA"), WriteResult::kKeptForLater);
    // A second write to the same key replaces the pending value, so only EM23LB ever reaches the
    // file.
    EXPECT_EQ(ini.write("STATIONS", "N1CALL", "EM23LB"), WriteResult::kKeptForLater);
    // Deferred or not, a value equal to the stored one is no change and leaves nothing to save.
    EXPECT_EQ(ini.write("STATIONS", "N0CALL", "JM19HN"), WriteResult::kUnchanged);
    EXPECT_EQ(ini.read("STATIONS", "n1call"), "EM23LB");
    EXPECT_EQ(read_file(path), before);

    // Someone else saves meanwhile: the flush keeps their change and adds ours.
    ASSERT_TRUE(write_file(path, "[OPTIONS]\r\nTrace=1\r\n" + before));
    // The file was replaced since the write, yet the pending value still lies on top of the new
    // content.
    EXPECT_EQ(ini.read("STATIONS", "N1CALL"), "EM23LB");
    EXPECT_TRUE(ini.has_pending_changes());
    EXPECT_TRUE(ini.flush());
    EXPECT_FALSE(ini.has_pending_changes());
    // The flush applied the change to the file as it is now. Writing back the text from before the
    // other save would have lost the [OPTIONS] section.
    EXPECT_EQ(read_file(path), "[OPTIONS]\r\nTrace=1\r\n" + before + "N1CALL=EM23LB\r\n");

    // Back to saving at once: what is pending goes to disk.
    EXPECT_EQ(ini.write("STATIONS", "N2CALL", "MN23AB"), WriteResult::kKeptForLater);
    ini.set_deferred_saving(false);
    // A fresh IniFile knows nothing of pending changes, so finding the key here means it is on
    // disk, without a call to flush().
    EXPECT_EQ(IniFile(path).read("STATIONS", "N2CALL"), "MN23AB");
}

}  // namespace
}  // namespace quorvane::settings
