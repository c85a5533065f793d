#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the learner's own settings file goes when the program's folder is not theirs to write.
// Paths are the system's bytes, as in file_store.h.
namespace rechenfest::places {

// The learner's configuration folder by the XDG rule, without a trailing "/": XDG_CONFIG_HOME
// when it names an absolute folder, else ".config" in HOME when HOME does; nothing otherwise. A
// relative value would depend on the working folder, and the root folder is no one's home. The
// values are the environment's, nullptr for a variable that is not set.
std::optional<std::string> configHome(const char* home, const char* xdgConfigHome);

// The folders an administrator's defaults may be in, by the XDG rule, most important first, each
// without a trailing "/": the absolute entries of XDG_CONFIG_DIRS (separated by ":"), or /etc/xdg
// when it names none. The value is the environment's, nullptr when it is not set.
std::vector<std::string> configDirs(const char* xdgConfigDirs);

// A folder under /usr but not under /usr/local belongs to the system's packages, which no user,
// root included, writes into; /usr/local, /opt and every other folder belong to whoever installed
// the program there.
bool isSystemFolder(std::string_view folder);

// The folders that a file's path needs and that do not exist yet, the deepest first.
std::vector<std::string> missingFoldersOf(const std::string& file);

// Removes each of the folders that is still an empty folder, in the order given.
void removeEmptyFolders(const std::vector<std::string>& folders);

} // namespace rechenfest::places
