#include "core/file_store.h"
#include "core/save_faults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#else
#include <filesystem>
#include <fstream>
#include <iterator>
#endif

namespace rechenfest::files {

namespace {

// ".Rechenfest.ini.rechenfest-tmp.XXXXXXXX": hidden, and a name that no person would choose, so
// that the clean-up never takes a learner's own copy for a leftover.
constexpr std::string_view temporaryPrefix = ".";
constexpr std::string_view temporaryInfix = ".rechenfest-tmp.";
constexpr std::size_t temporarySuffixLength = 8;
constexpr std::string_view suffixAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

std::string temporaryName(const std::string& fileName) {
    return std::string(temporaryPrefix) + fileName + std::string(temporaryInfix) + randomSuffix();
}

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isOwnTemporaryName(std::string_view name, std::string_view fileName) {
    const std::string head =
        std::string(temporaryPrefix) + std::string(fileName) + std::string(temporaryInfix);
    return name.size() == head.size() + temporarySuffixLength && name.starts_with(head) &&
           name.substr(head.size()).find_first_not_of(suffixAlphabet) == std::string_view::npos;
}

namespace testing {

namespace {

Fault& currentFault() {
    static Fault fault;
    return fault;
}

} // namespace

const char* callName(Call call) {
    static constexpr std::array names{
        "openFolder",     "openFile",        "readLink",        "read",
        "inspect",        "checkAccess",     "createTemporary", "lock",
        "changeOwner",    "changeMode",      "listAttributes",  "readAttribute",
        "writeAttribute", "removeAttribute", "write",           "sync",
        "close",          "rename",          "syncFolder"};
    return names.at(std::size_t(call));
}

void setFault(Fault fault) {
    currentFault() = std::move(fault);
}

} // namespace testing

#if defined(__unix__) || defined(__APPLE__)

namespace {

using testing::Call;

// Every system call of a save passes here, so that a test can fail each one in turn.
template <typename Function> auto sys(Call call, int fd, Function&& function) {
    if (testing::currentFault()) {
        // A copy: the fault may set another one while it runs.
        const testing::Fault fault = testing::currentFault();
        if (const int error = fault(call, fd); error != 0) {
            errno = error;
            return decltype(function())(-1);
        }
    }
    return function();
}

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
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // close() reports errors that a network or full filesystem keeps until then.
    bool closeChecked() {
        const int fd = std::exchange(fd_, -1);
        return sys(Call::close, fd, [fd] { return ::close(fd); }) == 0;
    }

  private:
    int fd_;
};

// A file-size limit (RLIMIT_FSIZE) would end the process with SIGXFSZ at the first byte beyond
// it; ignored, the write fails with EFBIG like any other write error.
class FileSizeLimitAsError {
  public:
    FileSizeLimitAsError() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        restore_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
    }
    ~FileSizeLimitAsError() {
        if (restore_) {
            ::sigaction(SIGXFSZ, &old_, nullptr);
        }
    }
    FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
    FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

  private:
    struct sigaction old_ {};
    bool restore_ = false;
};

bool writeAll(int fd, std::string_view content) {
    const FileSizeLimitAsError limit;
    while (!content.empty()) {
        const ssize_t written =
            sys(Call::write, fd, [&] { return ::write(fd, content.data(), content.size()); });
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

int inspect(int fd, struct stat& info) {
    return sys(Call::inspect, fd, [&] { return ::fstat(fd, &info); });
}

bool markedReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Whether the running user may do `what` to the open file, asked of the file itself, not its name.
bool mayAccess(int fd, const struct stat& info, int what) {
#if defined(AT_EMPTY_PATH) && defined(AT_EACCESS)
    if (sys(Call::checkAccess, fd,
            [&] { return ::faccessat(fd, "", what, AT_EMPTY_PATH | AT_EACCESS); }) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOENT && errno != ENOSYS) {
        return false;
    }
#else
    (void)fd;
#endif
    // A kernel that cannot ask the file: its permission bits, ACLs left out.
    if (::geteuid() == 0) {
        return true;
    }
    const unsigned wanted =
        ((what & R_OK) ? 4u : 0u) | ((what & W_OK) ? 2u : 0u) | ((what & X_OK) ? 1u : 0u);
    const int shift = info.st_uid == ::geteuid() ? 6 : info.st_gid == ::getegid() ? 3 : 0;
    return ((unsigned(info.st_mode) >> shift) & wanted) == wanted;
}

// The target of the link that `link` holds open, read from that very link.
std::optional<std::string> linkTarget(int folder, const std::string& name, int link) {
    std::string target(4097, '\0');
    const ssize_t length = sys(Call::readLink, link, [&] {
#if defined(__linux__)
        (void)folder;
        (void)name;
        return ::readlinkat(link, "", target.data(), target.size());
#else
        return ::readlinkat(folder, name.c_str(), target.data(), target.size());
#endif
    });
    if (length <= 0 || std::size_t(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(std::size_t(length));
    return target;
}

#if defined(O_PATH)
constexpr int lookOnly = O_PATH; // opens nothing: no pipe's writer is woken
#else
constexpr int lookOnly = O_RDONLY | O_NONBLOCK;
#endif

bool readAll(int fd, std::string& bytes) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got =
            sys(Call::read, fd, [&] { return ::read(fd, buffer.data(), buffer.size()); });
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        bytes.append(buffer.data(), std::size_t(got));
    }
}

// Temporary files of saves that were killed before their rename. A save under way holds a lock on
// its file, so a second copy of the program closing at the same moment loses nothing. Only plain
// files of the running user are opened: opening another user's pipe would wake its writer.
void removeLeftovers(int folder, const std::string& fileName) {
    DIR* entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!entries) {
        return;
    }
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        struct stat named {};
        if (!isOwnTemporaryName(entry->d_name, fileName) ||
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
            continue;
        }
        const Descriptor fd(::openat(folder, entry->d_name,
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

// A save's new file beside the old one, locked until it has taken the old one's name, so that the
// clean-up of a second copy closing at the same moment leaves it alone; removed unless it did.
class Temporary {
  public:
    Temporary(int folder, const std::string& fileName) : folder_(folder) {
        constexpr int attempts = 16;
        for (int i = 0; i < attempts && fd_.get() < 0; ++i) {
            name_ = temporaryName(fileName);
            // For the running user alone until it has its final owner and mode.
            Descriptor fd(sys(Call::createTemporary, -1, [&] {
                return ::openat(folder, name_.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            }));
            if (fd.get() < 0) {
                if (errno == EEXIST) {
                    continue;
                }
                name_.clear();
                return;
            }
            struct stat info {};
            // Another copy may have taken it for a leftover in the instant before the lock.
            if (sys(Call::lock, fd.get(), [&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) ==
                    0 &&
                inspect(fd.get(), info) == 0 && info.st_nlink > 0) {
                // The lock belongs to the open file, so this copy holds it after the writing
                // descriptor's checked close.
                lock_.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
                if (lock_.get() >= 0) {
                    fd_.reset(fd.release());
                    return;
                }
            }
            ::unlinkat(folder, name_.c_str(), 0);
        }
        name_.clear();
    }
    ~Temporary() {
        if (!name_.empty()) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_.get(); }

    // The close is checked before the rename: after a sync it has little left to report, but
    // what it reports (a network filesystem's write-back) means a file that must not be used.
    bool takeName(const std::string& fileName) {
        if (!fd_.closeChecked() || sys(Call::rename, -1, [&] {
                                       return ::renameat(folder_, name_.c_str(), folder_,
                                                         fileName.c_str());
                                   }) != 0) {
            return false;
        }
        name_.clear();
        return true;
    }

  private:
    int folder_;
    std::string name_;
    Descriptor fd_;
    Descriptor lock_;
};

// The umask, read without setting it: umask() would change it for every thread for a moment.
mode_t currentUmask() {
    const Descriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    std::string text;
    if (status.get() >= 0 && readAll(status.get(), text)) {
        const std::size_t at = text.find("\nUmask:");
        if (at != std::string::npos) {
            return mode_t(std::strtoul(text.c_str() + at + 7, nullptr, 8) & 0777);
        }
    }
    return 077; // not known: a new file for its owner alone
}

#if defined(__linux__)

// A list of attribute names or an attribute's value, asked for again when it grew in between.
template <typename Get> std::optional<std::string> sized(Get get) {
    constexpr int attempts = 8;
    for (int i = 0; i < attempts; ++i) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string buffer(std::size_t(size), '\0');
        const ssize_t got = get(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(std::size_t(got));
            return buffer;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The names of the file's extended attributes.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    const std::optional<std::string> list = sized([fd](char* names, std::size_t size) {
        return sys(Call::listAttributes, fd, [&] { return ::flistxattr(fd, names, size); });
    });
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list->size();) {
        const std::size_t end = std::min(list->find('\0', at), list->size());
        names.push_back(list->substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The system's own labels follow its policy: the running user may not be allowed to copy them.
bool systemLabel(const std::string& name) {
    return name.starts_with("security.");
}

// The old file's extended attributes, its ACL (system.posix_acl_access) among them, and no others:
// a folder's default ACL may have given the new file entries the old one did not grant.
bool copyExtendedAttributes(int from, int to) {
    const auto names = attributeNames(from);
    if (!names) {
        return errno == ENOTSUP; // a filesystem without them has nothing to keep
    }
    const auto own = attributeNames(to);
    if (!own) {
        return false;
    }
    for (const std::string& name : *own) {
        if (std::find(names->begin(), names->end(), name) == names->end() && !systemLabel(name) &&
            sys(Call::removeAttribute, to, [&] { return ::fremovexattr(to, name.c_str()); }) != 0) {
            return false;
        }
    }
    for (const std::string& name : *names) {
        const std::optional<std::string> value = sized([&](char* bytes, std::size_t size) {
            return sys(Call::readAttribute, from,
                       [&] { return ::fgetxattr(from, name.c_str(), bytes, size); });
        });
        if (!value) {
            if (errno == ENODATA) {
                continue; // removed in the meantime
            }
            return false;
        }
        if (sys(Call::writeAttribute, to,
                [&] { return ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0); }) !=
                0 &&
            !systemLabel(name)) {
            return false;
        }
    }
    return true;
}

#else

bool copyExtendedAttributes(int, int) {
    return true; // not kept here, as the header says
}

#endif

// Owner, group, ACL, extended attributes and mode of the file being replaced, as far as the running
// user may set the owner; a new file gets the permissions the user's umask gives. In this order:
// a change of owner drops set-id bits and capabilities, and the ACL's mask is the mode's group.
bool takeOverAttributes(int fd, int oldFd, const struct stat* old) {
    if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
        if (sys(Call::changeOwner, fd, [&] { return ::fchown(fd, old->st_uid, old->st_gid); }) !=
            0) {
            // A user may still keep the group when they belong to it.
            (void)sys(Call::changeOwner, fd, [&] { return ::fchown(fd, uid_t(-1), old->st_gid); });
        }
    }
    if (old && !copyExtendedAttributes(oldFd, fd)) {
        return false;
    }
    const mode_t mode = old ? old->st_mode & 0777 : 0666 & ~currentUmask();
    return sys(Call::changeMode, fd, [&] { return ::fchmod(fd, mode); }) == 0;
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

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), file_(std::exchange(other.file_, -1)),
      exists_(other.exists_), path_(std::move(other.path_)), bytes_(std::move(other.bytes_)) {}

OpenedFile::~OpenedFile() {
    for (const int fd : {file_, folder_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<OpenedFile> openFile(const std::string& path) {
    constexpr int maximumLinks = 40; // the kernel's own limit for a path
    std::string current = path;
    for (int i = 0; i < maximumLinks; ++i) {
        const std::string name = nameOf(current);
        Descriptor folder(sys(Call::openFolder, -1, [&] {
            return ::open(folderOf(current).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }));
        if (folder.get() < 0) {
            return std::nullopt;
        }
        // Looked at once, without following a link; what is decided below is decided on this.
        const Descriptor look(sys(Call::openFile, folder.get(), [&] {
            return ::openat(folder.get(), name.c_str(), lookOnly | O_NOFOLLOW | O_CLOEXEC);
        }));
        struct stat seen {};
        if (look.get() < 0) {
            if (errno != ENOENT) {
                return std::nullopt;
            }
            OpenedFile created;
            created.folder_ = folder.release();
            created.path_ = current;
            return created;
        }
        if (inspect(look.get(), seen) != 0) {
            return std::nullopt;
        }
        if (S_ISLNK(seen.st_mode)) {
            if (seen.st_uid != ::geteuid() && seen.st_uid != 0) {
                return std::nullopt; // planted by another user
            }
            const std::optional<std::string> target = linkTarget(folder.get(), name, look.get());
            if (!target) {
                return std::nullopt;
            }
            current = target->front() == '/' ? *target : folderOf(current) + "/" + *target;
            continue;
        }
        if (!S_ISREG(seen.st_mode)) {
            return std::nullopt;
        }
        Descriptor file(sys(Call::openFile, folder.get(), [&] {
            return ::openat(folder.get(), name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }));
        struct stat opened {};
        if (file.get() < 0 || inspect(file.get(), opened) != 0) {
            return std::nullopt;
        }
        if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
            continue; // renamed in between: look again
        }
        OpenedFile found;
        if (!readAll(file.get(), found.bytes_)) {
            return std::nullopt;
        }
        found.folder_ = folder.release();
        found.file_ = file.release();
        found.exists_ = true;
        found.path_ = current;
        return found;
    }
    return std::nullopt;
}

bool replaceFile(OpenedFile& file, std::string_view content) {
    struct stat folderInfo {};
    // Root could write through any permission bits; a folder marked read-only is kept so.
    if (inspect(file.folder_, folderInfo) != 0 || markedReadOnly(folderInfo) ||
        !mayAccess(file.folder_, folderInfo, W_OK | X_OK)) {
        return false;
    }
    struct stat old {};
    if (file.exists_ && (inspect(file.file_, old) != 0 || markedReadOnly(old) ||
                         !mayAccess(file.file_, old, W_OK))) {
        return false;
    }
    const std::string fileName = nameOf(file.path_);
    removeLeftovers(file.folder_, fileName);
    Temporary temporary(file.folder_, fileName);
    if (temporary.fd() < 0) {
        return false;
    }
    // The owner of the file that was read, not of whatever stands under its name by now; the
    // final mode before the first byte.
    if (!takeOverAttributes(temporary.fd(), file.file_, file.exists_ ? &old : nullptr)) {
        return false;
    }
    // Every write error counts, above all a full disk or a file-size limit, and so does a sync or
    // close error: only a complete temporary file may take the old one's place.
    if (!writeAll(temporary.fd(), content) ||
        sys(Call::sync, temporary.fd(), [&] { return ::fsync(temporary.fd()); }) != 0 ||
        !temporary.takeName(fileName)) {
        return false;
    }
    // Some filesystems cannot sync a folder; the rename has taken place by then either way.
    (void)sys(Call::syncFolder, file.folder_, [&] { return ::fsync(file.folder_); });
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

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : exists_(other.exists_), path_(std::move(other.path_)), bytes_(std::move(other.bytes_)) {}

OpenedFile::~OpenedFile() = default;

// Here the name is all there is: read and replaced by name, links followed.
std::optional<OpenedFile> openFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    OpenedFile file;
    file.path_ = path;
    if (!fs::exists(path, error)) {
        return file;
    }
    if (!isPlainFile(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    file.bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        return std::nullopt;
    }
    file.exists_ = true;
    return file;
}

bool replaceFile(OpenedFile& file, std::string_view content) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::filesystem::path target(file.path_);
    const std::string temporary =
        (target.parent_path() / temporaryName(target.filename().string())).string();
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
    fs::rename(temporary, file.path_, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

#endif

std::optional<std::string> readFile(const std::string& path) {
    std::optional<OpenedFile> file = openFile(path);
    if (!file || !file->exists()) {
        return std::nullopt;
    }
    return file->bytes();
}

bool replaceFile(const std::string& path, std::string_view content) {
    std::optional<OpenedFile> file = openFile(path);
    return file && replaceFile(*file, content);
}

} // namespace rechenfest::files
