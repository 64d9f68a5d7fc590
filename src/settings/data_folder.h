// Making the data folder that holds config.ini and Trace.txt.
#pragma once

#include <string>

namespace quorvane::settings {

// Creates `path` and any missing parent folders with mode 0700 (the folder holds the
// passcode). True when `path` is a folder afterwards.
bool create_folder_tree(const std::string& path);

// True when `path` is a folder.
bool folder_exists(const std::string& path);

}  // namespace quorvane::settings
