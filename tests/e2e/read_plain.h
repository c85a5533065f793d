#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// The bytes behind a name that is no link, as far as the running user may read them.
inline std::string readPlain(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    std::string bytes;
    if (fd < 0) {
        return bytes;
    }
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return bytes;
}
