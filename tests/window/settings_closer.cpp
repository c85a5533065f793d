// A learner closing the real window again and again, each time with other slider values, over a
// settings file that another user is attacking. Prints what came of the closes.
#include "form_access.h"
#include "read_plain.h"
#include "window/tform2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

// Whether a save's values stand in the file now, under its name or the name it was swapped to.
bool landed(const std::string& folder, const std::string& values) {
    for (int look = 0; look < 1000; ++look) {
        for (const char* name : {"/Rechenfest.ini", "/tausch"}) {
            if (readPlain(folder + name).find(values) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_closer <folder> <closes>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int closes = std::stoi(argv[2]);
    int stayedOpen = 0;
    int refused = 0;
    int saved = 0;
    int lost = 0;
    for (int i = 0; i < closes; ++i) {
        TForm2 form;
        form.setPause([](int) {});
        form.setPendingEvents([] {});
        form.setPlaySound([](const QString&) {});
        TForm2Access::IniDateiName(form) = QString::fromStdString(folder + "/Rechenfest.ini");
        form.show();
        const int first = 1 + i % 20;
        const int second = 1 + (i / 20) % 20;
        form.TrackBar1->setValue(first);
        form.TrackBar2->setValue(second);
        bool told = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = true;
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(0);
        if (!form.close() || form.isVisible()) {
            ++stayedOpen;
        }
        if (told) {
            ++refused;
        } else if (landed(folder, "MaxZahl1=" + std::to_string(first) +
                                      "\r\nMaxZahl2=" + std::to_string(second) + "\r\n")) {
            ++saved;
        } else {
            ++lost;
        }
    }
    std::printf("closes %d stayed-open %d refused %d saved %d lost %d\n", closes, stayedOpen,
                refused, saved, lost);
    return 0;
}
