#pragma once

#include <optional>
#include <string>
#include <string_view>

// The settings file on disk. Paths are the bytes the system uses, so that a folder whose name is
// no valid text still works; nothing here touches any file but the one named and its own
// temporary files beside it.
namespace rechenfest::files {

// The folder of the running executable as the system names it, ending with "/"; nothing where the
// system cannot tell (the caller then has a portable fallback).
std::optional<std::string> executableFolder();

// True when a save could create and rename files in the folder: it exists, is marked writable
// (root too respects a folder marked read-only) and the running user may write into it.
bool folderWritable(const std::string& folder);

// Creates the folder and its missing parents, new ones for the running user alone.
bool makeFolders(const std::string& folder);

// True for a plain file, also behind a link; false for a missing path, a folder, a pipe.
bool isPlainFile(const std::string& path);

// The bytes of a plain file, or nothing when it cannot be read to its end.
std::optional<std::string> readFile(const std::string& path);

// Replaces the file's content, or creates it, so that it holds either its old bytes or all of the
// new ones, whatever fails and whenever the process is killed. False, with the old file
// unchanged and nothing new left behind, when any step fails, when the file or its folder is
// marked read-only (even for root), or when the path is a link that neither the running user nor
// root owns. The file keeps its permissions and, where the running user may set them, its owner.
bool replaceFile(const std::string& path, std::string_view content);

// The name of the temporary files a save of `fileName` writes beside it; a save removes those that
// a killed save left behind.
bool isOwnTemporaryName(std::string_view name, std::string_view fileName);

} // namespace rechenfest::files
