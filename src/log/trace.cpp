#include "log/trace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/private_file.h"

namespace quorvane::log {
namespace {

FileDescriptor open_for_append(const std::string& path) {
    return FileDescriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kPrivateFileMode));
}

}  // namespace

Trace::Trace(const Clock& clock, const Options& options, std::string data_folder)
    : clock_(clock), options_(options), data_folder_(std::move(data_folder)) {}

void Trace::write_trace(std::string_view text) {
    if (!wanted())
        return;
    std::string line = trace_stamp(clock_.now());
    line += text;
    lines_.notify(line);
    if (!options_.trace)
        return;
    line += "\r\n";
    append_to_file(line);
}

void Trace::append_to_file(std::string_view line) {
    const std::string file = path();
    FileDescriptor fd = open_for_append(file);
    if (!fd.valid() && errno == ENOENT) {
        // The folder was deleted while we ran: make it again (one level) and try once more.
        std::error_code ignored;
        if (std::filesystem::create_directory(data_folder_, ignored))
            std::filesystem::permissions(data_folder_, kPrivateFolderPermissions, ignored);
        fd = open_for_append(file);
    }
    // A line that cannot be written is dropped: the trace never stops the program.
    if (fd.valid())
        (void)write_all(fd.get(), line);
}

void Trace::delete_file() {
    std::error_code ignored;
    std::filesystem::remove(path(), ignored);
}

std::string Trace::path() const {
    return (std::filesystem::path(data_folder_) / "Trace.txt").string();
}

}  // namespace quorvane::log
