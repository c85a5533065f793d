#include "app/no_display.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler passOn = nullptr;
// What Qt said before it gave up: the platform plug-ins it did not find, and whether it found an
// X plug-in but no X server.
QStringList missingPlugins;
bool noXServer = false;

void remember(const QString& message) {
    static const QString notFound = QStringLiteral("Could not find the Qt platform plugin \"");
    if (message.startsWith(notFound)) {
        const QString name = message.mid(notFound.size()).section('"', 0, 0);
        if (!missingPlugins.contains(name)) {
            missingPlugins << name;
        }
    }
    if (message.startsWith(QLatin1String("could not connect to display"))) {
        noXServer = true;
    }
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        remember(message);
        passOn(type, context, message);
        return;
    }
    // Qt's own text advises reinstalling, which would not help: there is no screen to show on, or
    // the plug-in for the one asked for is not installed.
    std::fputs("Rechenfest: Keine Anzeige gefunden – das Fenster kann nicht geöffnet werden.\n",
               stderr);
    for (const QString& plugin : std::as_const(missingPlugins)) {
        std::fprintf(stderr, "Das Qt-Plugin für die Anzeige „%s“ ist nicht installiert%s.\n",
                     plugin.toLocal8Bit().constData(),
                     plugin == QLatin1String("wayland") ? " (Paket qt6-wayland)" : "");
    }
    // Only where the X plug-in was tried does the X display matter.
    if (missingPlugins.isEmpty() || noXServer) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty()) {
            std::fputs("DISPLAY ist nicht gesetzt.\n", stderr);
        } else {
            std::fprintf(stderr, "DISPLAY=%s\n", display.constData());
        }
    }
    std::fflush(stderr);
    // Qt is half started: no destructor of it may run now.
    std::_Exit(1);
}

} // namespace

NoDisplayExit::NoDisplayExit() {
    passOn = qInstallMessageHandler(handleMessage);
}

NoDisplayExit::~NoDisplayExit() {
    qInstallMessageHandler(passOn);
    passOn = nullptr;
}
