// Another user watching a folder for new files and opening each one the moment it appears, before
// its maker can change its permissions. Whatever it opens it reads on, and any of it that carries
// the learner's marker is a leak.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::atomic<bool> stop{false};

void onTerm(int) {
    stop = true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: new_file_watcher <folder> <marker>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string marker = argv[2];
    struct sigaction action {};
    action.sa_handler = onTerm;
    ::sigaction(SIGTERM, &action, nullptr); // no SA_RESTART: poll wakes up
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        std::perror("new_file_watcher");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    long created = 0;
    long opened = 0;
    long leaks = 0;
    std::vector<int> open;
    alignas(inotify_event) char buffer[65536];
    while (!stop) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, -1) <= 0) {
            continue;
        }
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0 || (event->mask & IN_ISDIR)) {
                continue;
            }
            ++created;
            const std::string path = folder + '/' + event->name;
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++opened;
                open.push_back(fd);
            }
        }
    }
    // What the learner wrote later still arrives through a file opened in time.
    for (const int fd : open) {
        std::string bytes;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::pread(fd, chunk, sizeof chunk, off_t(bytes.size()))) > 0) {
            bytes.append(chunk, std::size_t(got));
        }
        if (bytes.find(marker) != std::string::npos) {
            ++leaks;
        }
        ::close(fd);
    }
    std::printf("created %ld opened %ld leaks %ld\n", created, opened, leaks);
    return 0;
}
