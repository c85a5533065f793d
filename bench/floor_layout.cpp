// The layout's floor for start-up: the trainer's own tform2.ui, set up by uic's code on a bare
// widget with none of the program's logic (no alignment pass, no look, no settings, no icon), for
// bench/startup.sh to measure the program against.
#include "ui_tform2.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    Ui::TForm2 layout;
    layout.setupUi(&window);
    window.show();
    return application.exec();
}
