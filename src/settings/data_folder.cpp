#include "settings/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/private_file.h"
#include "settings/settings.h"

namespace quorvane::settings {
namespace {

constexpr const char* kFolderName = "/Quorvane";

// $HOME, else the account's home from the password database, else "" (the root).
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    const passwd* pw = ::getpwuid(::getuid());
    if (pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "";
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string default_data_folder() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an empty one.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return without_trailing_slashes(xdg) + kFolderName;
    return without_trailing_slashes(home_folder() + "/.config") + kFolderName;
}

bool create_folder_tree(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty())
        return false;
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    // Every missing level, from the top down: a fresh account may have no ~/.config yet.
    fs::path level;
    for (const fs::path& part : fs::path(path)) {
        level /= part;
        if (fs::create_directory(level, error)) {
            // The umask may have taken bits away; a new level is the user's own, exactly.
            fs::permissions(level, kPrivateFolderPermissions, error);
        } else if (error) {
            return false;
        }
    }
    return fs::is_directory(path, error);
}

bool folder_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace quorvane::settings
