// What a screen reader receives from the real program over AT-SPI while the learner drills: each
// new problem and a wrong answer with its solution arrive as messages, the verdict while its pause
// still runs, and the focus stays in the answer field, whose name is the problem. Runs inside a
// session bus of its own (dbus-run-session).
#include "x11_session.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

namespace {

// A message as the screen reader got it, with the answer field's text at the moment the program
// answered its questions about it.
QString message(const QString& text, const QString& field) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return "announce\t" + text + '\t' + field;
#else
    return "showing\tnotification\t" + text + '\t' + field;
#endif
}

// The messages without the field's text, where that depends on how soon the next key comes.
QStringList withoutField(const QStringList& lines) {
    QStringList messages;
    for (const QString& line : lines) {
        messages << line.section('\t', 0, -2);
    }
    return messages;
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
    const X11Session::Window window = session.launch("Rechenfest");
    QVERIFY2(window, qPrintable(session.error()));

    // The window's focus reaching the screen reader shows that the program talks to it.
    QVERIFY2(session.typeKeys(window, {}), qPrintable(session.error()));
    QVERIFY2(reader.until("focus\tfiller\t" + X11Session::title)
                 .endsWith("focus\tfiller\t" + X11Session::title),
             qPrintable(reader.report()));

    // Both sliders to 1, so that every problem is 1 x 1; round the Tab order back to the start
    // button and start.
    QVERIFY2(session.typeKeys(window, {"Tab", "Tab", "Home", "Tab", "Home", "Tab", "Tab", "Tab",
                                       "Tab", "space"}),
             qPrintable(session.error()));
    // The field is entered with the problem as its name.
    const QStringList started = reader.until(message("1 mal 1", ""));
    QVERIFY2(started.size() >= 2 && started.last() == message("1 mal 1", "") &&
                 started[started.size() - 2] == "focus\ttext\t1 mal 1",
             qPrintable(reader.report()));

    // Nothing moves the focus from here on: the messages follow each other directly. The verdict
    // is answered while the wrong answer is still in the field, inside the pause.
    QVERIFY2(session.typeKeys(window, {"2"}), qPrintable(session.error()));
    const QStringList verdict = reader.next(1);
    // The listener reads the field when it gets to the message, which a busy machine delays.
    QCOMPARE(withoutField(verdict), withoutField({message("falsch, 1", "2")}));
    // A key typed once the verdict is heard, while the pause may still run, answers the next
    // problem, which is told by that problem alone. (A key already waiting when the check lets
    // events run would still be judged with the wrong answer in the field, as any event is.)
    QVERIFY2(session.typeKeys(window, {"1"}), qPrintable(session.error()));
    QCOMPARE(withoutField(reader.next(2)),
             withoutField({message("1 mal 1", ""), message("1 mal 1", "")}));

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
    QVERIFY2(reader.finish(), qPrintable(reader.report()));
}

QTEST_GUILESS_MAIN(TestE2eScreenReader)
#include "test_e2e_screen_reader.moc"
