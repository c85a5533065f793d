// What a screen reader receives from the real program over AT-SPI while the learner drills: each
// new problem, a wrong answer with its solution and a right answer arrive as notifications, and the
// focus stays in the answer field. Runs inside a session bus of its own (dbus-run-session).
#include "x11_session.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

namespace {

const QString title = "Trainiere das Rechenfest";

QString notification(const QString& text) {
    return "showing\tnotification\t" + text;
}

// The listener's report of what a screen reader is told, one line per event, in order.
class ScreenReaderLog {
  public:
    ~ScreenReaderLog() {
        if (listener_.state() != QProcess::NotRunning) {
            listener_.kill();
            listener_.waitForFinished(10000);
        }
    }

    bool start() {
        listener_.setProcessChannelMode(QProcess::SeparateChannels);
        listener_.start(RECHENFEST_SYSTEM_PYTHON, {RECHENFEST_SCREEN_READER_LISTENER});
        return listener_.waitForStarted(10000) &&
               next(1, std::chrono::seconds(60)).value(0) == "ready";
    }

    // The next `count` lines, fewer if they do not come in time.
    QStringList next(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        QStringList lines;
        const QDeadlineTimer deadline(timeout);
        while (lines.size() < count && !deadline.hasExpired()) {
            if (listener_.canReadLine()) {
                lines << QString::fromUtf8(listener_.readLine()).chopped(1);
            } else if (listener_.state() == QProcess::NotRunning) {
                break;
            } else {
                listener_.waitForReadyRead(100);
            }
        }
        seen_ += lines;
        return lines;
    }
    QString next() { return next(1).value(0); }

    // Every line up to and with `line`; all that came when it does not come in time.
    QStringList until(const QString& line) {
        QStringList lines;
        while (!lines.contains(line)) {
            const QString got = next();
            if (got.isEmpty()) {
                break;
            }
            lines << got;
        }
        return lines;
    }

    // Ends the listener as a screen reader goes away; true once it has ended cleanly.
    bool finish() {
        listener_.closeWriteChannel();
        return listener_.waitForFinished(20000) && listener_.exitStatus() == QProcess::NormalExit &&
               listener_.exitCode() == 0;
    }

    QString report() {
        return "--- seen:\n" + seen_.join('\n') + "\n--- listener:\n" +
               QString::fromUtf8(listener_.readAllStandardError());
    }

  private:
    QProcess listener_;
    QStringList seen_;
};

} // namespace

class TestE2eScreenReader : public QObject {
    Q_OBJECT

  private slots:
    void drillIsSpokenWhileTheFieldKeepsTheFocus();
};

void TestE2eScreenReader::drillIsSpokenWhileTheFieldKeepsTheFocus() {
    ScreenReaderLog reader;
    QVERIFY2(reader.start(), qPrintable(reader.report()));

    X11Session session;
    const X11Session::Window window = session.launch("Rechenfest", title);
    QVERIFY2(window, qPrintable(session.error()));

    // The window's focus reaching the screen reader shows that the program talks to it.
    QVERIFY2(session.typeKeys(window, {}), qPrintable(session.error()));
    QVERIFY2(reader.until("focus\tfiller\t" + title).endsWith("focus\tfiller\t" + title),
             qPrintable(reader.report()));

    // Both sliders to 1, so that every problem is 1 x 1; round the Tab order back to the start
    // button and start.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Home", "Tab", "Home", "Tab", "Tab", "Tab",
                                       "Tab", "space"}),
             qPrintable(session.error()));
    const QStringList started = reader.until(notification("1 mal 1"));
    QVERIFY2(started.size() >= 2 && started.last() == notification("1 mal 1") &&
                 started[started.size() - 2] == "focus\ttext\tAntwort",
             qPrintable(reader.report()));

    // Nothing moves the focus from here on: the messages follow each other directly.
    QVERIFY2(session.typeKeys(window, {"2"}), qPrintable(session.error()));
    QCOMPARE(reader.next(2),
             (QStringList{notification("falsch, Lösung 1"), notification("1 mal 1")}));
    QVERIFY2(session.typeKeys(window, {"1"}), qPrintable(session.error()));
    QCOMPARE(reader.next(2), (QStringList{notification("richtig"), notification("1 mal 1")}));

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QVERIFY2(reader.finish(), qPrintable(reader.report()));
}

QTEST_GUILESS_MAIN(TestE2eScreenReader)
#include "test_e2e_screen_reader.moc"
