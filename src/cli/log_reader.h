// Reads a log file (or standard input) line by line, in large blocks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvane::cli {

// Lines end at LF; a CR before it is dropped, and a last line without LF still counts.
class LogReader {
  public:
    // "-" is standard input. ok() is false when the file cannot be opened.
    explicit LogReader(const std::string& path);
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The next line, valid until the next call; false at the end (or on a read error).
    bool next(std::string_view& line);
    // Told before each read that may wait (a pipe): lets the caller flush what it printed.
    void set_before_read(std::function<void()> hook) { before_read_ = std::move(hook); }
    // A descriptor that, once readable, ends the input as if it had reached its end (a signal's
    // self-pipe: a signal may be taken by another thread and leave a waiting read alone).
    void set_stop_fd(int fd) { stop_fd_ = fd; }

  private:
    bool fill();

    int fd_ = -1;
    bool owns_fd_ = false;
    bool at_end_ = false;
    std::string buffer_;
    std::size_t start_ = 0;  // first byte not yet handed out
    std::function<void()> before_read_;
    int stop_fd_ = -1;
};

}  // namespace quorvane::cli
