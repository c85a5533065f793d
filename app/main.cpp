#include "app/no_display.h"
#include "app/polite_end.h"
#include "window/tform2.h"

#include <QApplication>
#include <QIcon>

#include <memory>

namespace {

// Making the application object reaches for the display; without one the program ends plainly.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    const NoDisplayExit noDisplay;
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    const auto application = makeApplication(argc, argv);
    QApplication::setApplicationName("Rechenfest");
    QApplication::setWindowIcon(QIcon(":/rechenfest.svg"));
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("de.rechenfest.Rechenfest");
    TForm2 Form2;
    // A logout or a closed terminal closes the window as its close button does: the choices stay.
    const PoliteEnd politeEnd(&Form2);
    Form2.show();
    QApplication::exec();
    return 0;
}
