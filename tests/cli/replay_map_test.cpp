// quorvane-cli replay --map: the map of the whole log as SVG, or as PNG through the map module.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "cli/cli_process.h"
#include "common/rounding.h"
#include "dx/locator.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// Near Munich (within the DX ring), Berlin (a DX, heard twice) and Hamburg (the best DX).
const std::string kLog =
    "2026-12-15T10:00:00\tDL1MUC>APRS,WIDE1-1:!4815.00N/01130.00E-Munich\n"
    "2026-12-15T10:01:00\tDL2BER>APRS,WIDE1-1:!5230.00N/01325.00E-Berlin\n"
    "2026-12-15T10:02:00\tDL3HAM>APRS,WIDE1-1:!5333.00N/01000.00E-Hamburg\n"
    "2026-12-15T10:20:00\tDL2BER>APRS,WIDE1-1:>again\n";

struct ReplayMapTest : ::testing::Test {
    TempDir folder;

    void SetUp() override {
        ASSERT_TRUE(write_file(folder.file("config.ini"), kOwnConfig));
        ASSERT_TRUE(write_file(folder.file("log.txt"), kLog));
    }
    Finished replay(const std::string& map, const QString& program = cli_program()) {
        return run_program(
            program, {QStringLiteral("replay"), QString::fromStdString(folder.file("log.txt")),
                      QStringLiteral("--quiet"), QStringLiteral("--data-dir"),
                      QString::fromStdString(folder.path()), QStringLiteral("--map"),
                      QString::fromStdString(map)});
    }
};

// A map that would replace config.ini (here through a link) or the history is refused before
// the replay starts.
TEST_F(ReplayMapTest, AMapThatIsAFileTheProgramKeepsIsRefused) {
    std::filesystem::create_symlink(folder.file("config.ini"), folder.file("config.svg"));
    std::filesystem::create_symlink(folder.file("history.sqlite-wal"), folder.file("wal.svg"));
    const std::string config_before = read_file(folder.file("config.ini"));
    for (const char* map : {"config.svg", "wal.svg"}) {
        SCOPED_TRACE(map);
        const Finished done = replay(folder.file(map));
        EXPECT_EQ(done.exit_code, 2);
        EXPECT_NE(done.err.find("--map " + folder.file(map) + " would overwrite "),
                  std::string::npos)
            << done.err;
        EXPECT_EQ(done.err.find("Lines read"), std::string::npos) << done.err;
    }
    EXPECT_EQ(read_file(folder.file("config.ini")), config_before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("history.sqlite-wal")));
}

TEST_F(ReplayMapTest, SvgMapHoldsEveryStationHeard) {
    const Finished done = replay(folder.file("map.svg"));
    ASSERT_EQ(done.exit_code, 0) << done.err;
    const std::string svg = read_file(folder.file("map.svg"));
    ASSERT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 200);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_NE(svg.find("Stations heard directly from JN58TD"), std::string::npos);
    // One mark per station: three stations, each a filled dot, DX ones red, the near one blue.
    const std::regex dot("<circle [^>]*fill=\"(#1f6fb4|#d62728)\"");
    std::size_t near = 0, dx = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dot); it != std::sregex_iterator();
         ++it) {
        ((*it)[1] == "#1f6fb4" ? near : dx) += 1;
    }
    // The legend carries one dot of each colour.
    EXPECT_EQ(near, 1u + 1u);
    EXPECT_EQ(dx, 2u + 1u);
    // Hamburg's position lies in JO53AN.
    const std::string best_km =
        std::to_string(*round_to_int16(dx::locator_distance_km("JN58TD", "JO53AN")));
    EXPECT_NE(svg.find(">DL3HAM " + best_km + " km</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">400 km DX</text>"), std::string::npos);
}

// The build tree is laid out as the install tree: the program run from it finds the module.
TEST_F(ReplayMapTest, PngMapIsDrawnByTheModule) {
#ifndef QUORVANE_MAP_MODULE_BUILT
    GTEST_SKIP() << "the PNG map module is built with the window only";
#else
    const Finished done = replay(folder.file("map.PNG"));
    ASSERT_EQ(done.exit_code, 0) << done.err;
    const std::string png = read_file(folder.file("map.PNG"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: 800 x 800 pixels.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x03\x20", 8));
#endif
}

// The help says where a PNG comes from: the module is there in a build of the window too (as
// the test above shows), not only with the package.
TEST_F(ReplayMapTest, HelpTellsWhereThePngModuleComesFrom) {
    for (const QStringList& arguments :
         {QStringList{"replay", "--help"}, QStringList{"history", "coverage", "--help"},
          QStringList{"history", "openings", "--help"}}) {
        const Finished help = run_cli(arguments);
        EXPECT_EQ(help.exit_code, 0) << help.err;
        std::string text = help.out;
        std::replace(text.begin(), text.end(), '\n', ' ');
        for (std::size_t at; (at = text.find("  ")) != std::string::npos;)
            text.erase(at, 1);
        EXPECT_NE(text.find("drawn by the window's map module, which comes with the quorvane "
                            "package and with a build of the window"),
                  std::string::npos)
            << help.out;
        EXPECT_EQ(text.find("with the quorvane package)"), std::string::npos) << help.out;
    }
}

// A quorvane-cli installed without the window's package: nowhere a module.
TEST_F(ReplayMapTest, PngWithoutTheModuleIsRefused) {
    const std::string alone = folder.file("bin");
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(cli_program().toStdString(), alone + "/quorvane-cli");
    qputenv("QUORVANE_MAP_MODULE_DIR", folder.path().c_str());
    const Finished done =
        replay(folder.file("map.png"), QString::fromStdString(alone + "/quorvane-cli"));
    qunsetenv("QUORVANE_MAP_MODULE_DIR");
    EXPECT_EQ(done.exit_code, 2);
    EXPECT_NE(done.err.find("PNG maps need the quorvane package; use a .svg file name\n"),
              std::string::npos)
        << done.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("map.png")));
}

TEST_F(ReplayMapTest, OtherFileNamesAreRefusedBeforeTheReplay) {
    const Finished done = replay(folder.file("map.jpg"));
    EXPECT_EQ(done.exit_code, 2);
    EXPECT_NE(done.err.find("--map"), std::string::npos) << done.err;
    EXPECT_EQ(done.err.find("Lines read"), std::string::npos) << done.err;
}

}  // namespace
}  // namespace quorvane::test
