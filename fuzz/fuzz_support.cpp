/*
 * Gives the fuzz targets one lazily made temporary folder, whole-file reads and writes, and a
 * check that ends the process. A failed check calls abort(), which runs no static destructors, so
 * the scratch folder then stays on disk.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include <unistd.h>

namespace quorvane::fuzz {
namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvane-fuzz-XXXXXX";
        // mkdtemp() replaces the six X's in place, so it needs a writable buffer, and the pattern
        // is the real path only afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

const std::string& scratch_folder() {
    // Made on the first call; later calls return the same path.
    static const ScratchFolder folder;
    return folder.path();
}

void write_whole_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state tested next.
    out.close();
    require(static_cast<bool>(out), "the scratch file could not be written");
}

std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace quorvane::fuzz
