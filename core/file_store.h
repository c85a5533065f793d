#pragma once

#include <optional>
#include <string>
#include <string_view>

// The settings file on disk. Paths are the bytes the system uses, so that a folder whose name is
// no valid text still works; nothing here touches any file but the one named and its own
// temporary files beside it.
//
// Where the promises below hold: all of them on Linux. On other POSIX systems a link's target is
// read by its name once it has been seen to be a trusted link, and ACLs and extended attributes
// are not copied. Without POSIX (never built by this project) the file is read and replaced by
// name through the standard library: a failed write leaves the old file and no temporary one, but
// read-only marks, links of other users, owner, mode and attributes are not looked at, and the
// temporary file of a killed save stays.
namespace rechenfest::files {

// The folder of the running executable as the system names it, ending with "/"; nothing where the
// system cannot tell (the caller then has a portable fallback).
std::optional<std::string> executableFolder();

// The folder a path names its file in: "." for a bare name, "/" for a file in the root folder.
std::string folderOf(const std::string& path);

// True when a save could create and rename files in the folder: it exists, is marked writable
// (root too respects a folder marked read-only) and the running user may write into it.
bool folderWritable(const std::string& folder);

// Creates the folder and its missing parents, new ones for the running user alone.
bool makeFolders(const std::string& folder);

// True for a plain file, also behind a link; false for a missing path, a folder, a pipe.
bool isPlainFile(const std::string& path);

// The settings file as one save finds it, opened once: its bytes, its owner and its permissions all
// come from that one open file, whatever another user renames in the folder meanwhile.
class OpenedFile {
  public:
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&&) = delete;
    ~OpenedFile();
    // False when nothing has the name yet: a save creates the file.
    bool exists() const { return exists_; }
    const std::string& bytes() const { return bytes_; }

  private:
    OpenedFile() = default;
    friend std::optional<OpenedFile> openFile(const std::string& path);
    friend bool replaceFile(OpenedFile& file, std::string_view content);

    int folder_ = -1; // the folder holding the name, open
    int file_ = -1;   // the file, open for reading
    bool exists_ = false;
    std::string path_; // the name the links led to
    std::string bytes_;
};

// The file for a save, links followed only where the running user or root made them, as the
// kernel does in folders that others may write. Nothing when the name is a link of another user,
// no plain file, or a file that cannot be read to its end, or when its folder cannot be opened.
std::optional<OpenedFile> openFile(const std::string& path);

// The bytes of a plain file, opened as a save opens it; nothing when it cannot be read to its end.
std::optional<std::string> readFile(const std::string& path);

// Replaces the opened file's content, or creates it, so that it holds either its old bytes or all
// of the new ones, whatever fails and whenever the process is killed. False, with the old file
// unchanged and nothing new left behind, when any step fails or when the file or its folder is
// marked read-only (even for root). The new file keeps the permissions of the file that was
// opened and, where the running user may set it, its owner: never those of whatever stands under
// the name by then.
bool replaceFile(OpenedFile& file, std::string_view content);

// Both of the above in one; false also where openFile finds nothing to replace.
bool replaceFile(const std::string& path, std::string_view content);

// The name of the temporary files a save of `fileName` writes beside it; a save removes those that
// a killed save left behind.
bool isOwnTemporaryName(std::string_view name, std::string_view fileName);

} // namespace rechenfest::files
