#include "app/no_display.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler passOn = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        passOn(type, context, message);
        return;
    }
    // Qt's own text advises reinstalling, which would not help: there is no screen to show on.
    std::fputs("Rechenfest: Keine Anzeige gefunden – das Fenster kann nicht geöffnet werden.\n",
               stderr);
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fputs("DISPLAY ist nicht gesetzt.\n", stderr);
    } else {
        std::fprintf(stderr, "DISPLAY=%s\n", display.constData());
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
