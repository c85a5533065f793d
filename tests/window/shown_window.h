#pragma once

#include "form_access.h"
#include "window/tform2.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The real window shown and active, its settings file in a fresh folder of its own. Its pauses,
// event runs and sounds go to the test's handlers instead of being slept, processed and played;
// a seam left real on purpose is named when the window is made.
class ShownWindow {
  public:
    enum Real { Nothing = 0, Pause = 1, Sound = 2 };

    explicit ShownWindow(int real = Nothing) {
        TForm2Access::IniDateiName(form) = dir.filePath("Rechenfest.ini");
        if (!(real & Pause)) {
            form.setPause([this](int ms) {
                if (onPause) {
                    onPause(ms);
                }
            });
        }
        form.setPendingEvents([this] {
            if (onEvents) {
                onEvents();
            }
        });
        if (!(real & Sound)) {
            form.setPlaySound([this](const QString& file) {
                if (onSound) {
                    onSound(file);
                }
            });
        }
    }

    // Shows the window and asks for it to become the active one.
    void present() {
        form.show();
        form.activateWindow();
    }
    // True once it is.
    bool active() { return QTest::qWaitForWindowActive(&form); }

    QTemporaryDir dir;
    TForm2 form;
    std::function<void(int)> onPause;
    std::function<void()> onEvents;
    std::function<void(const QString&)> onSound;
};
