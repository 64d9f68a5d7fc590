// chattr +i: a file or folder that nobody, root included, may change; how the tests make a
// read-only file or folder when they run as root, whom file modes do not stop.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

namespace quorvane::test {

// False when the attribute cannot be set (another file system, or not root).
inline bool set_immutable(const std::string& path, bool on) {
    const std::string command =
        std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Removes the immutable flag at the end even when a check failed on the way.
class Immutable {
  public:
    explicit Immutable(std::string path) : path_(std::move(path)) {
        on_ = set_immutable(path_, true);
    }
    ~Immutable() { release(); }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool on() const { return on_; }
    void release() {
        if (on_)
            set_immutable(path_, false);
        on_ = false;
    }

  private:
    std::string path_;
    bool on_ = false;
};

}  // namespace quorvane::test
