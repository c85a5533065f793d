#include "app/polite_end.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QSocketNotifier>
#include <QWidget>

#ifdef Q_OS_UNIX

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> endSignals{SIGTERM, SIGINT, SIGHUP};

// The handler may touch nothing but this: the pipe's write end.
volatile std::sig_atomic_t wakeFd = -1;
int readFd = -1;
std::array<struct sigaction, endSignals.size()> previous{};
std::array<bool, endSignals.size()> taken{};

void onEndSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request, so a failed write loses nothing.
    const auto written = ::write(wakeFd, &byte, 1);
    (void)written;
    errno = savedErrno;
}

bool prepare(int fd) {
    // Non-blocking: the handler must never wait, and draining stops at an empty pipe.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) != -1;
}

bool openPipe() {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    if (!prepare(fds[0]) || !prepare(fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    readFd = fds[0];
    wakeFd = fds[1];
    return true;
}

void takeSignals() {
    for (std::size_t i = 0; i < endSignals.size(); ++i) {
        struct sigaction current {};
        // Started with it ignored, as nohup and background jobs are: the starter meant it.
        if (::sigaction(endSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        taken[i] = ::sigaction(endSignals[i], &action, &previous[i]) == 0;
    }
}

void giveBackSignals() {
    for (std::size_t i = 0; i < endSignals.size(); ++i) {
        if (taken[i]) {
            ::sigaction(endSignals[i], &previous[i], nullptr);
            taken[i] = false;
        }
    }
}

void drainPipe() {
    char buffer[64];
    while (::read(readFd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

PoliteEnd::PoliteEnd(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    Q_ASSERT(wakeFd == -1);
    // Without the pipe the signals keep ending the program at once, as before.
    if (!openPipe()) {
        return;
    }
    notifier_ = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PoliteEnd::closeWindow);
    takeSignals();
}

PoliteEnd::~PoliteEnd() {
    if (!notifier_) {
        return;
    }
    giveBackSignals();
    delete notifier_;
    ::close(readFd);
    ::close(wakeFd);
    readFd = -1;
    wakeFd = -1;
}

void PoliteEnd::closeWindow() {
    drainPipe();
    // A message box waiting for the learner, as the close handler's save error does, would hold
    // the session's end until someone presses OK: it closes, and the close under way goes on. The
    // failure it told of is on stderr as well.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->close();
    }
    // One close at a time; a window already closed has saved.
    if (closing_ || !window_ || !window_->isVisible()) {
        return;
    }
    const QScopedValueRollback<bool> closing(closing_, true);
    window_->close();
}

#else

PoliteEnd::PoliteEnd(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

PoliteEnd::~PoliteEnd() = default;

void PoliteEnd::closeWindow() {}

#endif
