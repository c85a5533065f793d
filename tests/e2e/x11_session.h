#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

struct _XDisplay;

// Skips the test function on a machine without Xvfb, where the program cannot be shown.
#define SKIP_WITHOUT_X_SERVER()                                                                    \
    do {                                                                                           \
        if (!X11Session::serverInstalled()) {                                                      \
            QSKIP("Xvfb is not installed");                                                        \
        }                                                                                          \
    } while (false)

// The built program run as a learner runs it: from a folder of its own, on a private X server
// (Xvfb) without a window manager, seen only through the X protocol.
class X11Session {
  public:
    using Window = unsigned long; // an X window id
    using Timeout = std::chrono::milliseconds;

    X11Session();
    ~X11Session(); // ends the program and the server if they still run
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    static bool serverInstalled();
    // The program's window title, by which its window is found.
    static inline const QString title = QStringLiteral("Trainiere das Rechenfest");

    // Starts Xvfb with one screen of this size on the first display no one uses.
    bool startServer(QSize screen, Timeout timeout = Timeout(30000));
    // A new folder of that name in the session's temporary folder, holding the program and its
    // sound; empty on failure.
    QString installApp(const QString& folderName);
    // The same into a folder named in full, made with its parents if need be.
    QString installAppIn(const QString& folder);
    // Starts the program installed in folder; its working directory is another folder, so that
    // whatever it finds or writes it finds and writes beside itself.
    // A link given starts the program through it, as an installed bin/ link does.
    bool startApp(const QString& folder, const QString& link = {});
    // Starts the program through this command from then on, such as prlimit with its limits.
    void setLauncher(const QStringList& command) { launcher_ = command; }
    QString workingDirectory() const;
    // A variable set or removed in the environment of the program that startApp starts.
    void setEnvironment(const QString& name, const QString& value);
    void removeFromEnvironment(const QString& name);

    // All of the above for the common case: a 1280x1024 screen, the program installed in a new
    // folder of that name, `prepare` run on that folder (false stops there), the program started
    // from it; its window, or 0 with the reason in error().
    Window launch(const QString& folderName,
                  const std::function<bool(const QString& folder)>& prepare = {});
    // Writes a whole file, as a test prepares one beside the program.
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // The folder that launch installed the program in.
    QString appFolder() const { return appFolder_; }

    // The program's mapped top-level window of that title (_NET_WM_NAME or WM_NAME); 0 if none
    // shows up in time or the program ends first.
    Window waitForWindow(const QString& title = X11Session::title,
                         Timeout timeout = Timeout(60000));
    QSize clientSize(Window window) const;
    QRect geometryOnScreen(Window window) const;
    QRgb pixel(Window window, QPoint at) const;

    // Gives the window the keyboard focus, as a click on its title would, and presses the keys
    // (X keysym names such as "Tab", "End", "space", "2") one after the other, as a learner types.
    bool typeKeys(Window window, const QStringList& keys);

    // What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void requestClose(Window window);
    // The program's exit code once it has ended normally; nothing if it crashed or runs still.
    std::optional<int> waitForExit(Timeout timeout = Timeout(60000));
    // Both sliders to 1, round the Tab order back to the start button, start an attempt and answer
    // its 1 x 1 once: 60 seconds of ticks later the attempt ends with a new best. True once the
    // program has handled the keys.
    bool answerOnceInAnAttempt(Window window);

    // Both of the above: true once the program has ended on the close request with exit code 0.
    bool closeAndWaitForSuccess(Window window, Timeout timeout = Timeout(60000));

    // What a window manager's _NET_WM_PING asks: true once the program has answered, which it does
    // only after it has handled every X event sent to it before, such as the keys typed.
    bool waitUntilHandled(Window window, Timeout timeout = Timeout(30000));
    // The mapped windows that declare themselves transient for owner: its message boxes.
    QList<Window> dialogsOf(Window owner) const;
    // Sends the program a signal, as a desktop ending the session or a closed terminal does.
    bool sendSignal(int signal);
    // The libraries the running program has mapped, from /proc/<pid>/maps.
    QStringList mappedLibraries() const;

    // What went wrong last, with what the program and the server wrote.
    QString error();
    // All the program has written so far, stderr and stdout together.
    QString output();

  private:
    bool fail(const QString& what);

    QTemporaryDir dir_;
    QProcess server_;
    QProcess app_;
    QStringList launcher_;
    _XDisplay* display_ = nullptr;
    QString displayName_;
    QString error_;
    QString appFolder_;
    QProcessEnvironment environmentChanges_;
    QStringList removedFromEnvironment_;
    QString appOutput_;
    QString serverOutput_;
};
