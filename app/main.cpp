#include "app/command_line.h"
#include "app/no_display.h"
#include "app/polite_end.h"
#include "window/tform2.h"
#include "window/translations.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <memory>

namespace {

// Making the application object reaches for the display; without one the program ends plainly.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    const NoDisplayExit noDisplay;
    return std::make_unique<QApplication>(argc, argv);
}

// PNG, read by Qt's own code: an SVG would load an icon engine and the image plug-ins before the
// window shows. Only the sizes window managers draw a window's own icon at: every picture goes to
// the X server with the window, and docks and launchers take the desktop entry's themed icon.
QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/%1.png").arg(size), "png");
        // Guessing would ask every image plug-in first, loading each one.
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const auto exitCode = answerCommandLine(argc, argv)) {
        return *exitCode;
    }
    const auto application = makeApplication(argc, argv);
    useGermanQtTexts();
    QApplication::setApplicationName("Rechenfest");
    QApplication::setWindowIcon(windowIcon());
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("de.rechenfest.Rechenfest");
    TForm2 Form2;
    // A logout or a closed terminal closes the window as its close button does: the choices stay.
    const PoliteEnd politeEnd(&Form2);
    // Qt's own quit on the last closed window now and then left the program running without a
    // window after a close during a drill; the closed window ends the program explicitly.
    QObject::connect(&Form2, &TForm2::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    Form2.show();
    QApplication::exec();
    return 0;
}
