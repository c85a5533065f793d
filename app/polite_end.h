#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Takes SIGTERM, SIGINT and SIGHUP as a close request of the window, as a desktop ending the
// session or a closed terminal sends them: the close handler saves, then the program ends as after
// the close button, also from a message box that waits for OK. A signal that the program was
// started with ignored (nohup) stays ignored.
// Signal dispositions belong to the process, so one lives at a time; outside Unix it does nothing.
class PoliteEnd : public QObject {
    Q_OBJECT
  public:
    explicit PoliteEnd(QWidget* window, QObject* parent = nullptr);
    ~PoliteEnd() override;

  private:
    void closeWindow();

    QPointer<QWidget> window_;
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
};
