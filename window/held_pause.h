#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;

// A feedback pause that the learner cannot tell from a program asleep: nothing typed or clicked
// takes effect and nothing is drawn until it has ended. Screen readers are answered meanwhile,
// because they ask the window about every key and would wait out the whole pause otherwise.
class HeldPause : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Returns after `milliseconds`; what was held back is then queued again, in its order.
    void wait(int milliseconds);
    bool running() const { return running_; }

  signals:
    // The pause is over, the held events are queued; whatever else waited may follow them.
    void ended();

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held_;
    bool running_ = false;
};
