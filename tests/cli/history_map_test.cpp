// quorvane-cli history coverage --map and openings --png: the pictures of a small history.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "cli/cli_process.h"
#include "history/history.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// Fills a history with three stations at 120, 870 and 1870 km, runs the command-line program on it
// and inspects the picture files it leaves. SetUp must write the config and commit the receptions
// first, because the program finds both in the folder that history() passes as --data-dir. SVG
// pictures are searched for their text elements, PNG pictures are checked by their header bytes.
struct HistoryPictures : ::testing::Test {
    TempDir folder;
    std::string path = folder.file("history.sqlite");

    void SetUp() override {
        ASSERT_TRUE(write_file(folder.file("config.ini"), kOwnConfig));
        history::History store(path, nullptr);
        const LocalDateTime morning{2026, 12, 15, 10, 0, 0, 0};
        // The first element spells out std::tuple to give the list a type to deduce; the braced
        // ones after it convert to that type.
        for (const auto& [callsign, km, bearing] :
             {std::tuple{"DL1NEAR", 120, 45}, {"F5DX", 870, 266}, {"EA4XYZ", 1870, 231}})
            ASSERT_FALSE(store.add({morning, callsign, "JN03AA", km, bearing, false}));
        ASSERT_TRUE(store.commit());
    }
    Finished history(QStringList arguments) {
        arguments.prepend(QStringLiteral("history"));
        arguments << "--data-dir" << QString::fromStdString(folder.path());
        return run_cli(arguments);
    }
};

TEST_F(HistoryPictures, CoverageMapDrawsTheOutlineAndTheFarthestStations) {
    const Finished done = history({"coverage", "--since", "2026-12-15", "--map",
                                   QString::fromStdString(folder.file("coverage.svg"))});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    const std::string svg = read_file(folder.file("coverage.svg"));
    EXPECT_NE(svg.find("<polygon points="), std::string::npos);
    EXPECT_NE(svg.find(">Coverage from JN58TD</text>"), std::string::npos);  // config.ini's
    EXPECT_NE(svg.find(">farthest in each 10\xc2\xb0 sector, since 2026-12-15</text>"),
              std::string::npos);
    EXPECT_NE(svg.find(">EA4XYZ 1870 km</text>"), std::string::npos);
    EXPECT_NE(svg.find(">1600 km</text>"), std::string::npos);

    // A range of 500 gives a map that ends at 800 km: F5DX at 870 and EA4XYZ at 1870 fall outside
    // and are counted, DL1NEAR at 120 is not. The lower-case locator comes back in capitals.
    const Finished near = history({"coverage", "--locator", "jo62qm", "--map-range", "500", "--map",
                                   QString::fromStdString(folder.file("near.svg"))});
    ASSERT_EQ(near.exit_code, 0) << near.err;
    const std::string near_svg = read_file(folder.file("near.svg"));
    EXPECT_NE(near_svg.find(">Coverage from JO62QM</text>"), std::string::npos);
    EXPECT_NE(near_svg.find("farther than 800 km: 2"), std::string::npos);
}

// The program run from the build tree finds the module as an installed one would.
TEST_F(HistoryPictures, PngPicturesAreDrawnByTheModule) {
#ifndef QUORVANE_MAP_MODULE_BUILT
    GTEST_SKIP() << "the PNG map module is built with the window only";
#else
    const Finished map =
        history({"coverage", "--map", QString::fromStdString(folder.file("coverage.png"))});
    const Finished chart =
        history({"openings", "--png", QString::fromStdString(folder.file("openings.png"))});
    ASSERT_EQ(map.exit_code, 0) << map.err;
    ASSERT_EQ(chart.exit_code, 0) << chart.err;
    for (const char* name : {"coverage.png", "openings.png"}) {
        const std::string png = read_file(folder.file(name));
        // The substr calls below read up to byte 24, and one starting past the end would throw.
        ASSERT_GT(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        // Width and height are big-endian 32-bit numbers from byte 16, after the signature and the
        // IHDR length and type: 0x0320 is 800, so 800 by 800. The explicit length keeps the zero
        // bytes.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x03\x20", 8)) << name;
    }
#endif
}

}  // namespace
}  // namespace quorvane::test
