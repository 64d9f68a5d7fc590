/*
 * Passes each FileStore call straight on to the functions of disk_file.h, through one stateless
 * object that all callers share.
 */
#include "settings/file_store.h"

namespace quorvane::settings {
namespace {

class DiskStore final : public FileStore {
  public:
    // Without settings:: the name would find this member, which would then call itself without
    // end.
    FileStamp stamp_of(const std::string& path) override { return settings::stamp_of(path); }
    FileTime now() override { return file_system_now(); }
    std::optional<std::string> read(const std::string& path) override {
        return read_whole_file(path);
    }
    Result<FileStamp> replace(const std::string& path, std::string_view bytes) override {
        return replace_file_atomically(path, bytes);
    }
};

}  // namespace

FileStore& disk_store() {
    static DiskStore disk;
    return disk;
}

}  // namespace quorvane::settings
