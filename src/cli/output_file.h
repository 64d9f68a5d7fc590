// The files quorvane-cli writes on request (the CSV export, the maps and charts): never one of
// the files the program keeps, and each written whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/station.h"
#include "common/result.h"

namespace quorvane::cli {

// A file the program keeps, which no output may replace.
struct KeptFile {
    std::string path;
    std::string what;  // "the reception history", ...
};

// What a data folder and the history in use keep: the history with its -wal and -shm files
// (the data folder's own history too, when another is used), config.ini and the folder's lock.
std::vector<KeptFile> kept_files(const std::string& data_folder, const std::string& history);
// The same for a station's configuration: its data folder, and its history whether kept or not.
std::vector<KeptFile> kept_files(const app::StationConfig& config);

// Why `output`, named by `option`, may not be written: it is one of `kept` (the same file,
// whatever path names it: links and relative paths count). Empty when it is none of them.
std::string kept_file_refusal(std::string_view option, const std::string& output,
                              const std::vector<KeptFile>& kept);

// Writes `text` into `path` whole, or leaves the file there as it was and says why.
Result<void> write_output_file(const std::string& path, std::string_view text);

}  // namespace quorvane::cli
