#include "core/file_store.h"

#include <array>
#include <cerrno>
#include <random>

#if defined(__unix__) || defined(__APPLE__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <fstream>
#include <iterator>
#endif

namespace rechenfest::files {

namespace {

constexpr std::string_view temporaryInfix = ".speichern-";
constexpr std::size_t temporarySuffixLength = 6;
constexpr std::string_view suffixAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, suffixAlphabet.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < temporarySuffixLength; ++i) {
        suffix += suffixAlphabet[pick(generator)];
    }
    return suffix;
}

} // namespace

bool isOwnTemporaryName(std::string_view name, std::string_view fileName) {
    const std::size_t prefix = fileName.size() + temporaryInfix.size();
    if (name.size() != prefix + temporarySuffixLength ||
        name.substr(0, fileName.size()) != fileName ||
        name.substr(fileName.size(), temporaryInfix.size()) != temporaryInfix) {
        return false;
    }
    return name.substr(prefix).find_first_not_of(suffixAlphabet) == std::string_view::npos;
}

#if defined(__unix__) || defined(__APPLE__)

namespace {

// Closes on every path out of a function, so no early return leaks a descriptor.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // close() reports errors that a network or full filesystem keeps until then.
    bool closeChecked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(std::size_t(written));
    }
    return true;
}

bool markedReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The file a save has to replace: links are followed only where the running user or root made
// them, as the kernel does in folders that others may write; a planted link is refused.
std::optional<std::string> resolveTrustedLinks(std::string path) {
    constexpr int maximumLinks = 40; // the kernel's own limit for a path
    for (int i = 0; i < maximumLinks; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                return path; // a save creates it
            }
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) {
            return path;
        }
        if (info.st_uid != ::geteuid() && info.st_uid != 0) {
            return std::nullopt;
        }
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size()) {
            return std::nullopt;
        }
        target.resize(std::size_t(length));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return std::nullopt;
}

// Temporary files of saves that were killed before their rename. A save under way holds a lock on
// its file, so a second copy of the program closing at the same moment loses nothing.
void removeLeftovers(const std::string& folder, const std::string& fileName) {
    DIR* entries = ::opendir(folder.c_str());
    if (!entries) {
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!isOwnTemporaryName(entry->d_name, fileName)) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        ::unlink(path.c_str());
    }
    ::closedir(entries);
}

// A new temporary file beside the target, locked for as long as this save runs.
int createTemporary(const std::string& folder, const std::string& fileName, std::string& path) {
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i) {
        path = folder + "/" + fileName + std::string(temporaryInfix) + randomSuffix();
        // The kernel applies the umask, so a new settings file gets the user's usual permissions.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        struct stat info {};
        // Another copy may have taken it for a leftover in the instant before the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Owner, group and mode of the file being replaced, as far as the running user may set them.
void takeOverAttributes(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // A user may still keep the group when they belong to it.
            (void)::fchown(fd, uid_t(-1), old.st_gid);
        }
    }
    (void)::fchmod(fd, old.st_mode & 0777);
}

void syncFolder(const std::string& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some filesystems cannot sync a folder; the rename has taken place by then either way.
    if (fd.get() >= 0) {
        (void)::fsync(fd.get());
    }
}

} // namespace

std::optional<std::string> executableFolder() {
#if defined(__linux__)
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size() || path.front() != '/') {
        return std::nullopt;
    }
    path.resize(std::size_t(length));
    return path.substr(0, path.rfind('/') + 1);
#else
    return std::nullopt;
#endif
}

bool folderWritable(const std::string& folder) {
    // Root could write through any permission bits; a folder marked read-only is kept so.
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           !markedReadOnly(info) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = folderOf(folder);
    if (parent != folder && parent != "." && !makeFolders(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool isPlainFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> readFile(const std::string& path) {
    // Non-blocking, so that a pipe put in the file's place cannot hang the window.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer.data(), std::size_t(got));
    }
}

bool replaceFile(const std::string& path, std::string_view content) {
    const std::optional<std::string> target = resolveTrustedLinks(path);
    if (!target) {
        return false;
    }
    const std::string folder = folderOf(*target);
    const std::string fileName = nameOf(*target);

    if (!folderWritable(folder)) {
        return false;
    }
    struct stat old {};
    const bool exists = ::lstat(target->c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists &&
        (!S_ISREG(old.st_mode) || markedReadOnly(old) || ::access(target->c_str(), W_OK) != 0)) {
        return false;
    }

    removeLeftovers(folder, fileName);
    std::string temporary;
    Descriptor fd(createTemporary(folder, fileName, temporary));
    if (fd.get() < 0) {
        return false;
    }
    if (exists) {
        takeOverAttributes(fd.get(), old);
    }
    // Every write error counts, above all a full disk or a file-size limit, and so does a sync or
    // close error: only a complete temporary file may take the old one's place.
    if (!writeAll(fd.get(), content) || ::fsync(fd.get()) != 0 || !fd.closeChecked() ||
        ::rename(temporary.c_str(), target->c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

#else // without POSIX: the same promise as far as the standard library can keep it

std::optional<std::string> executableFolder() {
    return std::nullopt;
}

bool folderWritable(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

bool makeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool isPlainFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> readFile(const std::string& path) {
    if (!isPlainFile(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool replaceFile(const std::string& path, std::string_view content) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(path, error) && !isPlainFile(path)) {
        return false;
    }
    const std::string temporary = path + std::string(temporaryInfix) + randomSuffix();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

#endif

} // namespace rechenfest::files
