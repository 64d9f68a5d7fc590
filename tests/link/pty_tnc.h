// A serial TNC for tests: the TNC's end of a pseudo-terminal pair, which the test writes to
// while the program reads the other end as a serial device.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::test {

// The program opens the slave through a fixed path (a symbolic link, as udev gives a USB TNC one
// under /dev/serial/by-id): unplugging removes the link and closes the master, and the slave
// goes away with it; plugging in makes a new pair and points the path at its slave.
class PtyTnc {
  public:
    explicit PtyTnc(std::string path) : path_(std::move(path)) {}
    ~PtyTnc() { unplug(); }
    PtyTnc(const PtyTnc&) = delete;
    PtyTnc& operator=(const PtyTnc&) = delete;

    // False when no pair could be had.
    bool plug_in();
    void unplug();
    // All of `bytes` to the program, at once.
    bool write(std::string_view bytes);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int master_ = -1;
};

}  // namespace quorvane::test
