#include "app/tform2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Rechenfest");
    QApplication::setWindowIcon(QIcon(":/rechenfest.svg"));
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("de.rechenfest.Rechenfest");
    TForm2 Form2;
    Form2.show();
    application.exec();
    return 0;
}
