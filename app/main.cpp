#include "app/tform2.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Rechenfest");
    TForm2 Form2;
    Form2.show();
    application.exec();
    return 0;
}
