// An open file descriptor that closes itself, and the write that keeps going when interrupted.
#pragma once

#include <string_view>
#include <utility>

namespace quorvane {

// Owns one descriptor of an open file (or none: -1) and closes it when it goes.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes it now; false when the close reported a failure (data may not have been written).
    [[nodiscard]] bool close();

  private:
    int fd_ = -1;
};

// Writes every byte, again after an interrupted or partial write; false on any other failure.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

}  // namespace quorvane
