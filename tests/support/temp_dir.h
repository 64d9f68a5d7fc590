// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <string>

namespace quorvane::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Whole contents of a file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Replaces a file's contents; false on failure.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace quorvane::test
