#include "window/held_pause.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// Input the window system has queued stays queued (the loop excludes it); these are what reach
// a window otherwise: input posted by Qt itself (the accessibility bridge hands keys back that
// way) and everything that would draw.
bool heldBack(const QEvent& event) {
    switch (event.type()) {
    case QEvent::InputMethod:
    case QEvent::UpdateRequest:
    case QEvent::Expose:
        return true;
    default:
        return event.isInputEvent();
    }
}

} // namespace

void HeldPause::wait(int milliseconds) {
    running_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A loop may also be ended from outside (an application quitting); the pause still lasts.
    while (!deadline.hasExpired()) {
        wake.start(int(std::max<qint64>(deadline.remainingTime(), 0)));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QCoreApplication::instance()->removeEventFilter(this);
    running_ = false;
    for (Held& h : held_) {
        if (h.receiver) {
            QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }
    held_.clear();
    emit ended();
}

bool HeldPause::eventFilter(QObject* receiver, QEvent* event) {
    if (!running_ || !heldBack(*event)) {
        return false;
    }
    held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
}
