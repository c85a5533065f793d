#include "core/places.h"

#include <filesystem>
#include <system_error>

namespace rechenfest::places {

namespace {

// The value as a folder without trailing "/", if it is absolute and not the root folder itself.
std::optional<std::string> absoluteFolder(const char* value) {
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    std::string folder(value);
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

bool under(std::string_view folder, std::string_view top) {
    return folder.substr(0, top.size()) == top &&
           (folder.size() == top.size() || folder[top.size()] == '/');
}

} // namespace

std::optional<std::string> configHome(const char* home, const char* xdgConfigHome) {
    if (auto config = absoluteFolder(xdgConfigHome)) {
        return config;
    }
    if (auto folder = absoluteFolder(home)) {
        return *folder + "/.config";
    }
    return std::nullopt;
}

std::vector<std::string> configDirs(const char* xdgConfigDirs) {
    std::vector<std::string> folders;
    std::string_view rest = xdgConfigDirs ? xdgConfigDirs : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string entry(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // A relative entry would depend on the working folder.
        if (auto folder = absoluteFolder(entry.c_str())) {
            folders.push_back(std::move(*folder));
        }
    }
    if (folders.empty()) {
        folders.emplace_back("/etc/xdg");
    }
    return folders;
}

bool isSystemFolder(std::string_view folder) {
    return under(folder, "/usr") && !under(folder, "/usr/local");
}

std::vector<std::string> missingFoldersOf(const std::string& file) {
    std::vector<std::string> missing;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // Only what is surely not there counts: a folder that cannot be looked at may well exist.
    while (!folder.empty() && folder != folder.root_path() &&
           std::filesystem::symlink_status(folder, error).type() ==
               std::filesystem::file_type::not_found) {
        missing.push_back(folder.string());
        folder = folder.parent_path();
    }
    return missing;
}

void removeEmptyFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)) &&
            std::filesystem::is_empty(folder, error) && !error) {
            std::filesystem::remove(folder, error);
        }
    }
}

} // namespace rechenfest::places
