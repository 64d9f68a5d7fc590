/*
 * Runs the settings store on real files: it finds the data folder, creates config.ini on the first
 * run, and then reads and writes options and the locators of stations. Both kinds of entry live in
 * one file, options under [OPTIONS] and stations under [STATIONS]. Changes go to disk at once
 * unless saving, or only the learning of stations, is deferred. A group of tests makes saves fail
 * and expects the old file untouched, no stray file beside it, and reads that do not show the lost
 * change.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/options.h"
#include "support/app_version.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quorvane::settings {
namespace {

using test::in_child;
using test::read_file;
using test::TempDir;
using test::write_file;

// The exact text of a new file. It has no [STATIONS] section; the first stored station adds that.
constexpr const char* kFirstRunFile =
    "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=\r\nMyLocator=\r\nMyQRG=\r\n";

// Gives 0 when the file cannot be examined, so a missing file fails a comparison with a real mode.
// stat follows links, so for a link this is the mode of its target.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Lists hidden names too, so a temporary file left by a save shows up. The order is unspecified,
// which does not matter to callers that expect a single name.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(Settings, DataFolderFollowsXdgConfigHome) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string at once, because the pointer from getenv may no longer be good after
    // the setenv calls below.
    const std::string saved_xdg = old_xdg != nullptr ? old_xdg : "";
    const std::string saved_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/x/conf/", 1);
    // The slash at the end of the variable must not be doubled in the result.
    EXPECT_EQ(default_data_folder(), "/x/conf/Quorvane");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", "/home/op", 1);
    EXPECT_EQ(default_data_folder(), "/home/op/.config/Quorvane");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(default_data_folder(), "/home/op/.config/Quorvane");
    ::setenv("HOME", saved_home.c_str(), 1);
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (old_xdg != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
}

TEST(Settings, FirstRunCreatesFoldersAndFile) {
    TempDir dir;
    const std::string folder = dir.file("home/.config/Quorvane");  // no ~/.config yet
    // As the mask takes no bits away, the modes checked below are those the store asks for.
    const mode_t old_mask = ::umask(0);
    Settings settings(folder);
    // The result is kept and asserted only after the mask is back: a failing ASSERT leaves the
    // function at once and would pass the cleared mask on to later tests.
    const bool created = settings.init_settings();
    ::umask(old_mask);
    ASSERT_TRUE(created);
    EXPECT_EQ(read_file(settings.config_path()), kFirstRunFile);
    EXPECT_EQ(mode_of(settings.config_path()), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);
    // The parent folder that had to be created on the way is private as well, not just the last
    // one.
    EXPECT_EQ(mode_of(dir.file("home/.config")), 0700u);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"config.ini"});

    for (const OptionKey& option : kOptionKeys) {
        // A later key is not written: it reads as missing.
        EXPECT_EQ(settings.read_option(option.key, option.missing_value),
                  option.first_run_value.value_or(option.missing_value));
    }
}

// A file with only some of the keys is not filled up with first-run values; the absent ones go on
// reading as missing.
TEST(Settings, AnExistingFileIsLeftAsItIs) {
    TempDir dir;
    const std::string few_keys = "[OPTIONS]\r\nMyStationId=N0CALL\r\n";
    ASSERT_TRUE(write_file(dir.file("config.ini"), few_keys));
    Settings settings(dir.path());
    EXPECT_TRUE(settings.init_settings());
    EXPECT_EQ(read_file(settings.config_path()), few_keys);
}

TEST(Settings, FolderThatCannotBeCreated) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("plain-file"), "x"));
    Settings settings(dir.file("plain-file/Quorvane"));  // a file stands where a folder must
    EXPECT_FALSE(settings.init_settings());
    // The store goes on without a file: everything reads as missing, writes go nowhere.
    EXPECT_EQ(settings.read_option("IpAddress", "?"), "?");
    settings.write_option("IpAddress", "10.0.0.1");
    // The value is not kept in memory either, so the caller never sees a setting that would be
    // gone after a restart.
    EXPECT_EQ(settings.read_option("IpAddress", "?"), "?");
    EXPECT_EQ(settings.lookup_station_locator("N0CALL"), "?");
}

TEST(Settings, OptionsAsHandEditedFilesGiveThem) {
    struct Case {
        const char* what;
        std::string options;  // the lines of [OPTIONS]
        std::string key;
        std::string expected;
        bool flag;
    };
    // What a missing key reads as depends on the key: "?" for IpAddress, an empty string for
    // ConnString. A flag is on for "1" and "1yes" but not for "true". The 2000 characters of the
    // long value come back cut to 1023.
    const Case cases[] = {
        {"missing IpAddress", "IpPort=1448\r\n", "IpAddress", "?", false},
        {"missing ConnString", "IpPort=1448\r\n", "ConnString", "", false},
        {"flag with blanks", "Trace=  1  \r\n", "Trace", "1", true},
        {"flag 1 and more", "Trace=1yes\r\n", "Trace", "1yes", true},
        {"flag as a word", "Trace=true\r\n", "Trace", "true", false},
        {"key in lower case", "myqrg= 432.100\r\n", "MyQRG", "432.100", false},
        {"long value", "ConnString=" + std::string(2000, 'p') + "\r\n", "ConnString",
         std::string(1023, 'p'), false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(write_file(dir.file("config.ini"), "[OPTIONS]\r\n" + c.options));
        Settings settings(dir.path());
        ASSERT_TRUE(settings.init_settings());
        // The fallback is looked up by key, since read_option returns whatever the caller passes
        // when the key is missing.
        const std::string value = settings.read_option(c.key, missing_value_of(c.key));
        EXPECT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(flag_is_on(value), c.flag) << c.what;
    }
}

TEST(Settings, StationLocatorsAsStoredOrHandEdited) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("config.ini"),
                           "[OPTIONS]\r\nServer=0\r\n[STATIONS]\r\nN0CALL-9=JM19HN\r\n"
                           "LONG=JM19HNAB\r\nQUERY=?JM19\r\nBLANK= JN19HN \r\nEMPTY=\r\n"));
    Settings settings(dir.path());
    struct Case {
        std::string callsign;
        std::string locator;
    };
    // The suffix is part of the name, so N0CALL does not find N0CALL-9. JM19HNAB is cut to its
    // first six characters, and ?JM19 reads as plain "?". An entry with an empty value gives "",
    // unlike an unknown station, which gives "?". Server exists only under [OPTIONS], so it is not
    // found as a station.
    const Case cases[] = {
        {"N0CALL-9", "JM19HN"}, {"n0call-9", "JM19HN"}, {"N0CALL", "?"}, {"LONG", "JM19HN"},
        {"QUERY", "?"},         {"BLANK", "JN19HN"},    {"EMPTY", ""},   {"Server", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings.lookup_station_locator(c.callsign), c.locator) << c.callsign;
    }
}

TEST(Settings, StoresLearnedStations) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    settings.store_station_locator("N0CALL-9", "JM19HN");
    settings.store_station_locator("EA6ABC", "JM19IO");
    settings.store_station_locator("n0call-9", "JN19HN");   // replaces in place
    settings.store_station_locator("[OPTIONS]", "JM19HN");  // crafted senders are refused
    settings.store_station_locator("A=B", "JM19HN");
    // Written as it stands, this value would start a new line reading Server=1 in the file.
    settings.store_station_locator("EVIL", "JM19\r\nServer=1");
    // Comparing the whole file shows that the three refused calls left no trace. N0CALL-9 keeps
    // its first place with the new locator, and the section follows the options.
    EXPECT_EQ(read_file(settings.config_path()),
              std::string(kFirstRunFile) + "[STATIONS]\r\nN0CALL-9=JN19HN\r\nEA6ABC=JM19IO\r\n");
    EXPECT_EQ(settings.lookup_station_locator("EVIL"), "?");
}

TEST(Settings, APlainWriteToTheFileIsSeenByTheNextLookup) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    settings.store_station_locator("N0CALL", "JM19HN");
    ASSERT_EQ(settings.lookup_station_locator("N0CALL"), "JM19HN");
    // Each pass starts from this text, so "JM19HN" is there to be found every time. The
    // replacements are six characters long as well, so the size of the file never gives the edit
    // away.
    const std::string edited = read_file(settings.config_path());
    for (const char* locator : {"JN19HN", "JO19HN", "JP19HN"}) {
        std::string text = edited;
        text.replace(text.find("JM19HN"), 6, locator);
        ASSERT_TRUE(write_file(settings.config_path(), text));
        EXPECT_EQ(settings.lookup_station_locator("N0CALL"), locator);
    }
}

TEST(Settings, AStoreThatChangesNothingWritesNothing) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    settings.store_station_locator("N0CALL", "JM19HN");
    struct stat before {};
    ASSERT_EQ(::stat(settings.config_path().c_str(), &before), 0);
    settings.store_station_locator("N0CALL", "JM19HN");
    // 1448 is what the first run already wrote, so this is no change either.
    settings.write_option("IpPort", "1448");
    struct stat after {};
    ASSERT_EQ(::stat(settings.config_path().c_str(), &after), 0);
    // A save that renames a new file into place would change the inode, and one that writes in
    // place would change the time; checking both rules out either kind.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(Settings, AWriteIntoAReadOnlyFolderLeavesTheOldFile) {
    TempDir dir;
    const std::string folder = dir.file("Quorvane");
    {
        // This first store lives in its own block so that it is gone before the permissions are
        // taken away.
        Settings first(folder);
        ASSERT_TRUE(first.init_settings());
    }
    const std::string path = folder + "/config.ini";
    const std::string before = read_file(path);
    // Readable by all, writable by none; root ignores modes, so the child drops to nobody.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Without write permission on the folder no file can be created beside config.ini or renamed
    // over it, whatever the mode of the file itself.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // Differs from the 0 and 1 that the child returns for its checks, so the parent can tell a
    // skipped run from a failed one.
    constexpr int kCannotDropRoot = 3;
    // Giving up root cannot be undone, so it happens in a child process, and the test itself keeps
    // its rights.
    const int status = in_child([&] {
        // The group has to go first: after setuid the process would no longer be allowed to change
        // it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return kCannotDropRoot;
        }
        Settings settings(folder);
        settings.write_option("MyQRG", "144.800");
        settings.store_station_locator("N0CALL", "JM19HN");
        // MyQRG is in the file with an empty value, so after the failed write it must read as "",
        // neither "144.800" nor the fallback "?".
        const bool unchanged = settings.read_option("MyQRG", "?").empty() &&
                               settings.lookup_station_locator("N0CALL") == "?";
        return unchanged ? 0 : 1;
    });
    if (status == kCannotDropRoot)
        GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(status, 0) << "the failed write was kept in memory or crashed";
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"config.ini"});
}

TEST(Settings, AWriteThatFailsHalfWayLeavesTheOldFile) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    const std::string before = read_file(settings.config_path());
    // A file size limit makes the write fail part way, as a full disk would (root included).
    const int status = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The first-run text passes 64 bytes within its ConnString line, so any complete save runs
        // into the limit. It is set in the child only, as a lowered hard limit could not be raised
        // again without privileges. Going over it raises SIGXFSZ, which would end the process by
        // default; with the signal ignored, the write returns an error instead.
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        settings.write_option(
            "ConnString", "user N0CALL pass 13023 vers Quorvane " + quorvane::test::app_version());
        // The old file holds an empty ConnString, so an empty answer means the failed change was
        // dropped from memory too.
        return settings.read_option("ConnString", "").empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(settings.config_path()), before);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"config.ini"});
}

TEST(Settings, DeferredSavingWritesOnceAtTheEnd) {
    TempDir dir;
    std::string expected = kFirstRunFile;
    expected += "[STATIONS]\r\n";
    {
        Settings settings(dir.path());
        ASSERT_TRUE(settings.init_settings());
        settings.set_deferred_saving(true);
        for (int i = 0; i < 500; ++i) {
            const std::string callsign = std::string("N").append(std::to_string(i)).append("CALL");
            settings.store_station_locator(callsign, "JM19HN");
            // Stations are expected in the order they were learned, so the flush must not sort
            // them.
            expected += callsign + "=JM19HN\r\n";
        }
        EXPECT_EQ(settings.lookup_station_locator("N499CALL"), "JM19HN");
        // Look-ups already see all 500 stations while the file still has its first-run text.
        EXPECT_EQ(read_file(settings.config_path()), kFirstRunFile);
        settings.flush();
        EXPECT_EQ(read_file(settings.config_path()), expected);
        // Stored after the flush and not flushed again: it is the end of the block, where the
        // store is destroyed, that has to save it.
        settings.store_station_locator("LAST", "JJ00AA");
        expected += "LAST=JJ00AA\r\n";
    }  // an interrupted replay that never flushed keeps its stations too
    EXPECT_EQ(read_file(dir.file("config.ini")), expected);
}

// Discarding drops pending stations and options together and takes reads back to what the file
// holds.
TEST(Settings, DiscardedChangesNeverReachTheDisk) {
    TempDir dir;
    {
        Settings settings(dir.path());
        ASSERT_TRUE(settings.init_settings());
        settings.set_deferred_saving(true);
        EXPECT_FALSE(settings.has_pending_changes());
        settings.store_station_locator("N0CALL", "JM19HN");
        settings.write_option("MyQRG", "145.500");
        EXPECT_TRUE(settings.has_pending_changes());
        settings.discard_pending();
        EXPECT_FALSE(settings.has_pending_changes());
        EXPECT_EQ(settings.lookup_station_locator("N0CALL"), "?");
        // The key itself is in the file with an empty value, so the answer is "" and not the
        // fallback.
        EXPECT_EQ(settings.read_option("MyQRG", "?"), "");
    }  // nor at the end
    // Read after the store is gone, because its destructor saves what is still pending, and
    // nothing may be left by then.
    EXPECT_EQ(read_file(dir.file("config.ini")), kFirstRunFile);
}

// The user froze the options with chmod 444: the file stays as it is, mode included, and the
// reason is told once, again only after the file took a change.
TEST(Settings, AReadOnlyFileIsKeptAndTheReasonToldOnce) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    std::vector<std::string> told;
    const Subscription problems =
        settings.observe_save_problems([&](std::string_view why) { told.emplace_back(why); });
    const std::string path = settings.config_path();
    // Only the file is read-only; its folder still allows a new file to be renamed over it. The
    // store therefore has to look at the mode of the file to respect it.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    settings.write_option("MyQRG", "144.800");
    // A second failure in a row, for the same reason: it adds nothing to told.
    settings.store_station_locator("N0CALL", "JM19HN");
    EXPECT_EQ(read_file(path), kFirstRunFile);
    EXPECT_EQ(mode_of(path), 0444u);
    EXPECT_EQ(told, std::vector<std::string>{"the file is read-only"});
    EXPECT_EQ(settings.read_option("MyQRG", "?"), "") << "a change that was not kept is shown";

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // This save succeeds, which arms the report again, so the next refusal below makes the second
    // entry in told.
    settings.write_option("MyQRG", "144.800");
    EXPECT_NE(read_file(path).find("MyQRG=144.800\r\n"), std::string::npos);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    settings.write_option("MyQRG", "145.500");
    EXPECT_EQ(told.size(), 2u);
}

// config.ini may be a link into a folder the user keeps elsewhere: the link stays, its target
// takes the change, and no temporary file is left in either folder.
TEST(Settings, ALinkedFileKeepsItsLinkAndItsTargetTakesTheChange) {
    TempDir dir;
    const std::string folder = dir.file("Quorvane");
    const std::string elsewhere = dir.file("dotfiles");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(elsewhere);
    ASSERT_TRUE(write_file(elsewhere + "/quorvane.ini", kFirstRunFile));
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory, so a save has to do the same to reach the real file.
    std::filesystem::create_symlink("../dotfiles/quorvane.ini", folder + "/config.ini");
    {
        Settings settings(folder);
        ASSERT_TRUE(settings.init_settings());
        settings.write_option("MyStationId", "N0CALL");
    }
    // Renaming a new file over config.ini would have put a plain file in place of the link, so the
    // save must go to the resolved path.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/config.ini"));
    EXPECT_NE(read_file(elsewhere + "/quorvane.ini").find("MyStationId=N0CALL\r\n"),
              std::string::npos);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"config.ini"});
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"quorvane.ini"});
}

// A busy receiver learns many stations a second: they wait for the next option saved or a
// flush, while every look-up already sees them.
TEST(Settings, LearnedLocatorsWaitForTheNextSaveWhenLearningIsDeferred) {
    TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.init_settings());
    // Holds back learned stations only; options are still saved at once, unlike with
    // set_deferred_saving(true).
    settings.set_learning_deferred(true);
    settings.store_station_locator("N0CALL", "JM19HN");
    EXPECT_EQ(settings.lookup_station_locator("N0CALL"), "JM19HN");
    EXPECT_EQ(read_file(settings.config_path()), kFirstRunFile);
    EXPECT_TRUE(settings.has_pending_changes());

    settings.write_option("MyQRG", "144.800");  // an option is saved at once, with them
    // Saving the option wrote everything that was pending, the station included, without a flush.
    EXPECT_NE(read_file(settings.config_path()).find("N0CALL=JM19HN\r\n"), std::string::npos);
    // The second way to the disk: no option follows, so flush() has to carry this station.
    settings.store_station_locator("K1ABC", "FN42AA");
    settings.flush();
    EXPECT_NE(read_file(settings.config_path()).find("K1ABC=FN42AA\r\n"), std::string::npos);
    EXPECT_FALSE(settings.has_pending_changes());
}

}  // namespace
}  // namespace quorvane::settings
