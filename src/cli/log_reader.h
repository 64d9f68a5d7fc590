// Reads a log file (or standard input) line by line, in large blocks.
#pragma once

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

  private:
    bool fill();

    int fd_ = -1;
    bool owns_fd_ = false;
    bool at_end_ = false;
    std::string buffer_;
    std::size_t start_ = 0;  // first byte not yet handed out
};

}  // namespace quorvane::cli
