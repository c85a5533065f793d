/*
 * Runs the built program on a private Xvfb server for end-to-end tests and observes it only
 * through Xlib and /proc. startServer must come first: it starts Xvfb, learns its display and
 * opens the connection kept in display_, which every window call checks. installApp copies the
 * program, its sound and its sound module into a folder in the session's temporary directory, and
 * startApp runs it from there with the prepared environment. Window, key, ping and close calls
 * then act on the running program. Each failure stores its reason through fail, and error() joins
 * that reason with what the program and Xvfb wrote.
 */
#include "x11_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A window may vanish between listing it and asking for its name; that is no error here.
int ignoreXError(Display*, XErrorEvent*) {
    // Returning 0 lets the failed request be ignored and the test go on, where Xlib's default
    // handler would end the whole test process; it is installed process-wide at startServer.
    return 0;
}

// Prefers _NET_WM_NAME read as UTF8_STRING, at most 1024 32-bit units, and falls back to WM_NAME
// converted to UTF-8; an empty string when neither yields text.
QString windowTitle(Display* d, Window w) {
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // The title is built before XFree releases the buffer, but only a UTF8_STRING answer is
        // returned; any other type falls through to WM_NAME.
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        if (type == utf8) {
            return title;
        }
    }
    XTextProperty property{};
    QString title;
    if (XGetWMName(d, w, &property) && property.value) {
        char** list = nullptr;
        int n = 0;
        // The conversion returns a positive count of unconvertible characters on partial success
        // and a negative value on error, so >= Success keeps partial titles.
        if (Xutf8TextPropertyToTextList(d, &property, &list, &n) >= Success && list) {
            if (n > 0) {
                title = QString::fromUtf8(list[0]);
            }
            XFreeStringList(list);
        }
        XFree(property.value);
    }
    return title;
}

// Depth-first over the window tree: a viewable child with the title is the answer, any other child
// has its own subtree searched, and the loop ends at the first hit; 0 when nothing matches or
// XQueryTree fails.
Window findViewable(Display* d, Window parent, const QString& title) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            windowTitle(d, children[i]) == title) {
            found = children[i];
        } else {
            found = findViewable(d, children[i], title);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

} // namespace

X11Session::X11Session() = default;

// The display is closed first; the program is killed without a close request, while Xvfb gets
// terminate and is killed only if it has not ended within 10 seconds.
X11Session::~X11Session() {
    if (display_) {
        XCloseDisplay(display_);
    }
    if (app_.state() != QProcess::NotRunning) {
        app_.kill();
        app_.waitForFinished(10000);
    }
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(10000);
        }
    }
}

bool X11Session::serverInstalled() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

bool X11Session::writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Succeeds only if every byte was written and flushed; the file is closed when it goes out of
    // scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Always false, so callers can write `return ok || fail(...)` and keep the reason in error_.
bool X11Session::fail(const QString& what) {
    error_ = what;
    return false;
}

bool X11Session::startServer(QSize screen, Timeout timeout) {
    if (!dir_.isValid()) {
        return fail("no temporary folder");
    }
    // -displayfd: the server picks a free display itself and writes its number to our pipe.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                           QString("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           "-nolisten", "tcp", "-noreset"});
    // The same timeout is spent twice: once on starting the process and again, from here, on
    // waiting for the display number, so the wait can last up to twice the given time.
    if (!server_.waitForStarted(int(timeout.count()))) {
        return fail("Xvfb did not start: " + server_.errorString());
    }
    const QDeadlineTimer deadline(timeout);
    while (!server_.canReadLine()) {
        if (deadline.hasExpired() || server_.state() == QProcess::NotRunning) {
            return fail("Xvfb named no display");
        }
        server_.waitForReadyRead(100);
    }
    // Xvfb writes the display number on its stdout (fd 1), such as "99\n", which becomes ":99".
    displayName_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    // Set before XOpenDisplay so every later Xlib call of this process uses it.
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName_.toLatin1().constData());
    if (!display_) {
        return fail("cannot open display " + displayName_);
    }
    return true;
}

QString X11Session::installApp(const QString& folderName) {
    return installAppIn(dir_.path() + "/" + folderName);
}

// QFile::copy does not overwrite, so installing twice into one folder fails; the sound is always
// renamed yippee.mp3, while the program and the module keep their file names. On failure the
// result is empty and the reason is in error_.
QString X11Session::installAppIn(const QString& folder) {
    if (!QDir().mkpath(folder) ||
        !QFile::copy(RECHENFEST_EXECUTABLE,
                     folder + "/" + QFileInfo(RECHENFEST_EXECUTABLE).fileName()) ||
        !QFile::copy(RECHENFEST_SOUND, folder + "/yippee.mp3") ||
        !QFile::copy(RECHENFEST_SOUND_MODULE,
                     folder + "/" + QFileInfo(RECHENFEST_SOUND_MODULE).fileName())) {
        fail("cannot install the program in " + folder);
        return {};
    }
    return folder;
}

// A sibling of the program's folders, made by startApp, so a file the program writes relative to
// its working directory lands here instead of beside itself.
QString X11Session::workingDirectory() const {
    return dir_.path() + "/elsewhere";
}

// The removed list and the changes stay disjoint: setting a name cancels its removal, and removing
// one drops its pending value; both apply at the next startApp.
void X11Session::setEnvironment(const QString& name, const QString& value) {
    removedFromEnvironment_.removeAll(name);
    environmentChanges_.insert(name, value);
}

void X11Session::removeFromEnvironment(const QString& name) {
    environmentChanges_.remove(name);
    removedFromEnvironment_ << name;
}

// Fails with "no X server" unless startServer has succeeded.
bool X11Session::startApp(const QString& folder, const QString& link) {
    if (displayName_.isEmpty()) {
        return fail("no X server");
    }
    const QString runtime = dir_.path() + "/runtime";
    QDir().mkpath(runtime);
    // Owner-only permissions, as a runtime directory named in XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(workingDirectory());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", runtime);
    // The private server is started without an authority file, so an inherited XAUTHORITY is
    // dropped.
    env.remove("XAUTHORITY");
    for (const QString& name : removedFromEnvironment_) {
        env.remove(name);
    }
    // Applied last, so a test's own setEnvironment values override DISPLAY, QT_QPA_PLATFORM and
    // XDG_RUNTIME_DIR set above.
    env.insert(environmentChanges_);
    app_.setProcessEnvironment(env);
    app_.setWorkingDirectory(workingDirectory());
    // Merged channels make output() hold stderr and stdout in the order written.
    app_.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = folder + "/" + QFileInfo(RECHENFEST_EXECUTABLE).fileName();
    // QFile::link makes a symbolic link and fails if the link already exists.
    if (!link.isEmpty() && !QFile::link(program, link)) {
        return fail("cannot make the link " + link);
    }
    const QString started = link.isEmpty() ? program : link;
    if (launcher_.isEmpty()) {
        app_.start(started, {});
    } else {
        // The launcher's first word is the program run; its other words come before the started
        // path, e.g. {"prlimit", "--as=N"} runs prlimit --as=N <program>.
        app_.start(launcher_.constFirst(), launcher_.mid(1) << started);
    }
    if (!app_.waitForStarted(30000)) {
        return fail("the program did not start: " + app_.errorString());
    }
    return true;
}

// Polls about every 25 ms until the deadline; XSync first makes the server's window tree current
// before each search.
X11Session::Window X11Session::waitForWindow(const QString& title, Timeout timeout) {
    if (!display_) {
        fail("no X server");
        return 0;
    }
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        XSync(display_, False);
        if (const Window w = findViewable(display_, DefaultRootWindow(display_), title)) {
            return w;
        }
        // Doubles as the pause between looks and notices a program that died.
        if (app_.waitForFinished(25)) {
            fail("the program ended before its window showed");
            return 0;
        }
    }
    fail("no window \"" + title + "\" in time");
    return 0;
}

// The window's own size as X reports it, without any frame; an empty QSize on failure.
QSize X11Session::clientSize(Window window) const {
    XWindowAttributes a{};
    if (!display_ || !XGetWindowAttributes(display_, window, &a)) {
        return {};
    }
    return {a.width, a.height};
}

// The window's origin translated to root coordinates, paired with clientSize.
QRect X11Session::geometryOnScreen(Window window) const {
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!display_ || !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x,
                                            &y, &child)) {
        return {};
    }
    return {QPoint(x, y), clientSize(window)};
}

// Reads a single pixel; Xvfb runs at depth 24, so the low 24 bits are 0xRRGGBB. Failure gives 0,
// which no real read returns because each read has alpha 0xFF.
QRgb X11Session::pixel(Window window, QPoint at) const {
    if (!display_) {
        return 0;
    }
    XImage* image = XGetImage(display_, window, at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return QRgb(0xFF000000u | (value & 0xFFFFFFu));
}

bool X11Session::typeKeys(Window window, const QStringList& keys) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Checks for XTest before taking the focus, so nothing changes when the extension is absent.
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        return fail("the X server has no XTest extension");
    }
    // Without a window manager nobody hands the focus over: take it as one would.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    for (const QString& key : keys) {
        const KeySym sym = XStringToKeysym(key.toLatin1().constData());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        // Stops at the first name with no key; the keys before it have already been sent.
        if (!code) {
            return fail("no key for " + key);
        }
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        // Synced after each press and release so the server has queued every key before the next
        // one.
        XSync(display_, False);
    }
    return true;
}

// Sent straight to the window with no event mask, so it reaches the client that created it; XFlush
// returns without waiting for any reaction.
void X11Session::requestClose(Window window) {
    if (!display_) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

bool X11Session::waitUntilHandled(Window window, Timeout timeout) {
    if (!display_) {
        return fail("no X server");
    }
    const Window root = DefaultRootWindow(display_);
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    // Static, so every ping of the process gets its own number and a late answer to an earlier
    // ping is not taken for this one.
    static long serial = 0;
    const long mine = ++serial;
    // The answer goes to the root window, to whoever listens for its structure events.
    XSelectInput(display_, root, StructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = mine;
    event.xclient.data.l[2] = long(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    bool answered = false;
    const QDeadlineTimer deadline(timeout);
    while (!answered && !deadline.hasExpired()) {
        // Drains the queue; any event that is not the matching answer is read and dropped.
        while (!answered && XPending(display_)) {
            XEvent reply{};
            XNextEvent(display_, &reply);
            answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                       reply.xclient.data.l[0] == long(ping) && reply.xclient.data.l[1] == mine;
        }
        // Doubles as the 10 ms pause between looks; a program that has ended stops the wait with a
        // failure.
        if (!answered && app_.waitForFinished(10)) {
            break;
        }
    }
    XSelectInput(display_, root, NoEventMask);
    return answered || fail("the program did not answer a ping");
}

// Only direct children of the root are searched, which is where top-level windows sit without a
// window manager.
QList<X11Session::Window> X11Session::dialogsOf(Window owner) const {
    QList<Window> found;
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!display_ ||
        !XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count)) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        Window transientFor = 0;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            XGetTransientForHint(display_, children[i], &transientFor) && transientFor == owner) {
            found << children[i];
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

bool X11Session::sendSignal(int signal) {
    const qint64 pid = app_.processId();
    // processId() is 0 when the program does not run.
    if (pid <= 0) {
        return fail("the program does not run");
    }
    return ::kill(pid_t(pid), signal) == 0 || fail("cannot send the signal");
}

// A program that already ended is not waited for; a timeout of 0 only checks. The exit code counts
// only after a normal exit.
std::optional<int> X11Session::waitForExit(Timeout timeout) {
    if (app_.state() != QProcess::NotRunning && !app_.waitForFinished(int(timeout.count()))) {
        fail("the program is still running");
        return std::nullopt;
    }
    if (app_.exitStatus() != QProcess::NormalExit) {
        fail("the program crashed");
        return std::nullopt;
    }
    return app_.exitCode();
}

// The key sequence relies on no control having the focus when it starts; the ping afterwards
// returns only once the program has handled the keys.
bool X11Session::answerOnceInAnAttempt(Window window) {
    return typeKeys(window, {"Tab", "Tab", "Home", "Tab", "Home", "Tab", "Tab", "Tab", "Tab",
                             "space", "1"}) &&
           waitUntilHandled(window);
}

bool X11Session::closeAndWaitForSuccess(Window window, Timeout timeout) {
    requestClose(window);
    const std::optional<int> code = waitForExit(timeout);
    if (!code) {
        return false;
    }
    // Any exit code other than 0 fails, with the code in the reason.
    return *code == 0 || fail(QString("the program ended with exit code %1").arg(*code));
}

// readAll empties QProcess's buffer, so the text is collected in appOutput_; before the first
// start the process is not open and nothing is read.
QString X11Session::output() {
    // Kept for the next call, as error() keeps it.
    if (app_.isOpen()) {
        appOutput_ += QString::fromLocal8Bit(app_.readAll());
    }
    return appOutput_;
}

QString X11Session::error() {
    output();
    if (server_.isOpen()) {
        // Only stderr is collected here; Xvfb's stdout carried the display number read in
        // startServer.
        serverOutput_ += QString::fromLocal8Bit(server_.readAllStandardError());
    }
    return QString("%1\n--- program:\n%2\n--- Xvfb:\n%3").arg(error_, appOutput_, serverOutput_);
}

// A program that does not run has pid 0; /proc/0/maps cannot be opened, and the result is empty.
QStringList X11Session::mappedLibraries() const {
    QFile maps(QString("/proc/%1/maps").arg(app_.processId()));
    QStringList libraries;
    if (!maps.open(QIODevice::ReadOnly)) {
        return libraries;
    }
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        // The path starts at the first '/' of a line; bytes that are not UTF-8 become replacement
        // characters, while an ASCII file name in the path still compares.
        const QString path = slash < 0 ? QString() : QString::fromUtf8(line.mid(slash));
        // Any path containing ".so" counts, each only once, although a library is mapped in
        // several segments.
        if (path.contains(".so") && !libraries.contains(path)) {
            libraries << path;
        }
    }
    return libraries;
}

// Each step stops the launch at its first failure, its reason in error_; prepare runs after the
// install and before the start, so it can replace installed files.
X11Session::Window X11Session::launch(const QString& folderName,
                                      const std::function<bool(const QString&)>& prepare) {
    if (!startServer({1280, 1024})) {
        return 0;
    }
    appFolder_ = installApp(folderName);
    if (appFolder_.isEmpty()) {
        return 0;
    }
    if (prepare && !prepare(appFolder_)) {
        fail("the program's folder could not be prepared");
        return 0;
    }
    if (!startApp(appFolder_)) {
        return 0;
    }
    return waitForWindow();
}
