#include "settings/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "settings/settings.h"

namespace quorvane::settings {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr const char* kFolderName = "/Quorvane";

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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
    if (path.empty())
        return false;
    if (is_folder(path))
        return true;
    // Every missing level, from the top down: a fresh account may have no ~/.config yet.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(path.c_str(), kFolderMode) != 0)
        return errno == EEXIST && is_folder(path);
    // The umask may have taken bits away; the mode must be exactly the user's own.
    ::chmod(path.c_str(), kFolderMode);
    return true;
}

}  // namespace quorvane::settings
