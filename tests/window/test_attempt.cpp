// The timed attempt in the real window: start, cancel, the countdown and the scoring at its end.
#include "form_access.h"
#include "shown_window.h"
#include "window/reward_player.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Button text while an attempt runs. Only this exact text counts as running:
// anyOtherButtonTextStarts shows that near misses start instead of cancel.
const QString running = QStringLiteral("JETZT WIRD GERECHNET!");
const QString idle = QStringLiteral("DRÜCK MICH WENN DU BEREIT BIST");
// Colours of Rectangle1: fullAttemptCountsDownAndScores paints it red before each tick to see that
// the tick resets it to white.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;

// Recorded collects pause lengths in Drill::pauses. Real passes the Pause flag to ShownWindow, so
// the pause really happens.
enum class Pauses { Recorded, Real };

// A shown window whose sounds, and unless asked otherwise its pauses, are recorded instead of
// played and waited out.
struct Drill : ShownWindow {
    // File names handed to onSound, in order; scoreSequences expects one per new best.
    QStringList sounds;
    // Pause lengths in ms handed to onPause, in order.
    QList<int> pauses;

    explicit Drill(bool recordSound = true, Pauses kind = Pauses::Recorded)
        : ShownWindow((recordSound ? Nothing : Sound) | (kind == Pauses::Real ? Pause : Nothing)) {
        onPause = [this](int ms) { pauses << ms; };
        onSound = [this](const QString& fileName) { sounds << fileName; };
        present();
    }

    // A left click on Button1 starts an attempt, or cancels the one running.
    void click() { QTest::mouseClick(form.Button1, Qt::LeftButton); }
    // Calls the timer handler directly instead of waiting 1000 ms per tick; each call counts down
    // one second, so 60 calls end an attempt started at 60 s.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            form.Timer1Timer();
        }
    }
    // Types the result of the problem on show, digit by digit, as the learner would.
    void answerRight(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The factors are read anew on each pass, since a right answer puts up the next
            // problem; answerRight(7) makes richtig1 7.
            const int result = TForm2Access::mal1(form) * TForm2Access::mal2(form);
            QTest::keyClicks(form.Edit1, QString::number(result));
        }
    }
    // One whole attempt scoring `score`: start, answer that many problems rightly, then run all 60
    // ticks so it ends and is counted.
    void attempt(int score) {
        click();
        answerRight(score);
        tick(60);
    }
    bool isRunning() const { return form.Button1->text() == running; }

    // Answers 2 x 2 wrongly and runs `probe` where the window first handles events again; true
    // when that was inside the pause, the wrong answer still on show. Later problems are 1 x 1.
    bool answerWrongWithProbe(const std::function<void()>& probe) {
        // With both track bars at 1, the problems after this one are 1 x 1, as
        // keysDuringAPauseTakeEffectAfterItInOrder relies on.
        form.TrackBar1->setValue(1);
        form.TrackBar2->setValue(1);
        // Forcing 2 x 2 makes the typed 9 wrong and puts "Lösung: 4" on show.
        TForm2Access::mal1(form) = 2;
        TForm2Access::mal2(form) = 2;
        // Outlives this call: without a pause that serves events, the probe runs only later.
        const auto inPause = std::make_shared<bool>(false);
        // A zero-delay single shot is run by the event loop, so it fires inside keyClick only if
        // the wrong-answer pause serves events; otherwise it fires after return and inPause is
        // read as false.
        QTimer::singleShot(0, &form, [this, inPause, probe] {
            *inPause =
                form.Edit1->text() == "9" && form.Label1->text() == QStringLiteral("Lösung: 4");
            probe();
        });
        QTest::keyClick(form.Edit1, Qt::Key_9);
        // Read right after keyClick: a probe that ran later than this has not set it yet.
        return *inPause;
    }
    // Grabs the pixels actually on screen, so it shows what has been drawn rather than what the
    // widgets hold.
    QImage onScreen() { return form.screen()->grabWindow(form.winId()).toImage(); }
};

// A key as Qt posts it to the focused control, as its accessibility bridge hands keys back.
void postKey(QWidget* to, Qt::Key key, const QString& text) {
    // Posted rather than sent, so the press and release wait in the queue until events are next
    // processed, as in a pause that serves events.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QCoreApplication::postEvent(to, new QKeyEvent(type, key, Qt::NoModifier, text));
    }
}

} // namespace

class TestAttempt : public QObject {
    Q_OBJECT

  private slots:
    void fullAttemptCountsDownAndScores();
    void scoreSequences_data();
    void scoreSequences();
    void cancelKeepsCountdownAndCountsNothing();
    void restartAfterCancelTakesSixtyTicks();
    void keyOnFocusedButtonStartsNextAttempt_data();
    void keyOnFocusedButtonStartsNextAttempt();
    void keyWithModifierOnButtonDoesNothing_data();
    void keyWithModifierOnButtonDoesNothing();
    void anyOtherButtonTextStarts_data();
    void anyOtherButtonTextStarts();
    void firstKeystrokeReplacesLeftoverAnswer();
    void attemptEndingInsideAnswerCheckCountsThatAnswer();
    void ticksDueDuringAPauseMergeIntoOne();
    void keysDuringAPauseTakeEffectAfterItInOrder();
    void tickDueDuringAPauseRunsAfterIt();
    void closeDuringAPauseWaits_data();
    void closeDuringAPauseWaits();
    void nothingIsDrawnDuringAPause();
    void unplayableSoundChangesNothingElse_data();
    void unplayableSoundChangesNothingElse();
};

// Timer1 ticks each 1000 ms with a precise timer and only runs once an attempt starts. The attempt
// ends on the 60th tick with score, sound and reset controls.
void TestAttempt::fullAttemptCountsDownAndScores() {
    Drill d;
    QVERIFY(d.active());
    QCOMPARE(d.form.Timer1->interval(), 1000);
    QCOMPARE(d.form.Timer1->timerType(), Qt::PreciseTimer);
    QVERIFY(!d.form.Timer1->isActive());

    d.click();
    QVERIFY(d.isRunning());
    QVERIFY(d.form.Timer1->isActive());
    QVERIFY(d.form.Edit1->isEnabled());
    QCOMPARE(QApplication::focusWidget(), d.form.Edit1);
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("60 s"));
    d.answerRight(7);
    QCOMPARE(TForm2Access::richtig1(d.form), 7);

    // Before each tick Rectangle1 is set red, so each tick is seen resetting it. The timer stays
    // active for left 59..1 and stops on the tick that reaches 0.
    for (int left = 59; left >= 0; --left) {
        d.form.Rectangle1->setFillColor(red);
        d.tick();
        QCOMPARE(d.form.Countdown->text(), QString::number(left) + " s");
        QCOMPARE(d.form.Rectangle1->fillColor(), white);
        QCOMPARE(d.form.Timer1->isActive(), left > 0);
    }
    QCOMPARE(d.form.top->text(), QStringLiteral("Bester:  7"));
    QCOMPARE(d.form.durch->text(), QStringLiteral("Durchschnitt 7 bei 1 Versuchen"));
    QCOMPARE(TForm2Access::Versuche(d.form), 1);
    // A first attempt of 7 is a new best, so exactly one sound, the window's own Soundname, is
    // played.
    QCOMPARE(d.sounds, QStringList{TForm2Access::Soundname(d.form)});
    QVERIFY(TForm2Access::Soundname(d.form).endsWith("yippee.mp3"));
    QCOMPARE(d.form.Button1->text(), idle);
    QVERIFY(!d.form.Edit1->isEnabled());
    QCOMPARE(QApplication::focusWidget(), d.form.Button1);
}

// newBests is the count of sounds, one per strictly higher best. top and durch are the two labels
// after all attempts; zero attempts still count in Versuche.
void TestAttempt::scoreSequences_data() {
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<int>("newBests");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("durch");

    const QString noBest = QStringLiteral("Bester Versuch");
    const QString noAverage = QStringLiteral("Durchschnitt der Ergebnisse");
    // Average 2 is (1 + 2 + 3) / 3; each of the three scores beats the last, giving three sounds.
    QTest::newRow("rising") << QList<int>{1, 2, 3} << 3 << "Bester:  3"
                            << "Durchschnitt 2 bei 3 Versuchen";
    QTest::newRow("tie is no new best") << QList<int>{5, 5} << 1 << "Bester:  5"
                                        << "Durchschnitt 5 bei 2 Versuchen";
    QTest::newRow("worse after best") << QList<int>{6, 2} << 1 << "Bester:  6"
                                      << "Durchschnitt 4 bei 2 Versuchen";
    // A best of 0 leaves both labels at their layout texts, even though the attempts are counted.
    QTest::newRow("one zero") << QList<int>{0} << 0 << noBest << noAverage;
    QTest::newRow("only zeros") << QList<int>{0, 0, 0} << 0 << noBest << noAverage;
    // The two zeros count as attempts: 3 / 3 gives 1.
    QTest::newRow("zeros before a score") << QList<int>{0, 0, 3} << 1 << "Bester:  3"
                                          << "Durchschnitt 1 bei 3 Versuchen";
    QTest::newRow("10 and 0") << QList<int>{10, 0} << 1 << "Bester:  10"
                              << "Durchschnitt 5 bei 2 Versuchen";
    // 5 / 2 = 2.5 shows as 2 and 7 / 2 = 3.5 as 4: halves round to the even neighbour.
    QTest::newRow("2.5 to even below") << QList<int>{2, 3} << 2 << "Bester:  3"
                                       << "Durchschnitt 2 bei 2 Versuchen";
    QTest::newRow("3.5 to even above") << QList<int>{3, 4} << 2 << "Bester:  4"
                                       << "Durchschnitt 4 bei 2 Versuchen";
    // 2 / 3, about 0.67, rounds to the nearest whole number, 1.
    QTest::newRow("0.67 to nearest") << QList<int>{1, 1, 0} << 1 << "Bester:  1"
                                     << "Durchschnitt 1 bei 3 Versuchen";
}

void TestAttempt::scoreSequences() {
    QFETCH(QList<int>, scores);
    QFETCH(int, newBests);
    QFETCH(QString, top);
    QFETCH(QString, durch);

    Drill d;
    int sum = 0;
    for (int score : scores) {
        d.attempt(score);
        sum += score;
    }
    QCOMPARE(d.form.top->text(), top);
    QCOMPARE(d.form.durch->text(), durch);
    QCOMPARE(TForm2Access::Versuche(d.form), scores.size());
    // durchschnitt holds the running sum of scores, not the average; the label divides it by
    // Versuche.
    QCOMPARE(TForm2Access::durchschnitt(d.form), sum);
    QCOMPARE(d.sounds.size(), newBests);
    // Every sound played is the window's Soundname, whichever best set it off.
    for (const QString& sound : std::as_const(d.sounds)) {
        QCOMPARE(sound, TForm2Access::Soundname(d.form));
    }
}

// First attempt scores 4. The second is cancelled at 37 s (60 - 23 ticks) with 6 right answers,
// which must not be counted or change the best.
void TestAttempt::cancelKeepsCountdownAndCountsNothing() {
    Drill d;
    d.attempt(4);
    d.click();
    d.answerRight(6);
    d.tick(23);
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("37 s"));

    // Cancelling stops the timer and disables the field but leaves the countdown at 37 s.
    d.click();
    QCOMPARE(d.form.Button1->text(), idle);
    QVERIFY(!d.form.Timer1->isActive());
    QVERIFY(!d.form.Edit1->isEnabled());
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("37 s"));
    QCOMPARE(TForm2Access::Versuche(d.form), 1);
    QCOMPARE(TForm2Access::spitze(d.form), 4);
    QCOMPARE(TForm2Access::durchschnitt(d.form), 4);
    QCOMPARE(d.form.top->text(), QStringLiteral("Bester:  4"));
    QCOMPARE(d.form.durch->text(), QStringLiteral("Durchschnitt 4 bei 1 Versuchen"));
    QCOMPARE(d.sounds.size(), 1);
}

// Starting after a cancel resets the seconds to 60 and richtig1 to 0. The label keeps the old 37 s
// until the first tick shows 59 s, and only the 60th tick ends the attempt.
void TestAttempt::restartAfterCancelTakesSixtyTicks() {
    Drill d;
    d.click();
    d.answerRight(3);
    d.tick(23);
    d.click();

    d.click();
    QVERIFY(d.isRunning());
    QVERIFY(d.form.Timer1->isActive());
    QVERIFY(d.form.Edit1->isEnabled());
    QCOMPARE(TForm2Access::richtig1(d.form), 0);
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("37 s"));
    d.tick();
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("59 s"));
    d.tick(58);
    QVERIFY(d.isRunning());
    // After 59 ticks the attempt still runs and nothing is counted yet.
    QCOMPARE(TForm2Access::Versuche(d.form), 0);
    d.tick();
    QVERIFY(!d.isRunning());
    QCOMPARE(TForm2Access::Versuche(d.form), 1);
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("0 s"));
}

// Keys that start the next attempt when Button1 has the focus, with no modifier or only the keypad
// one.
void TestAttempt::keyOnFocusedButtonStartsNextAttempt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::NoModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    // The keypad's Enter is a plain Enter, whatever Qt marks on it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestAttempt::keyOnFocusedButtonStartsNextAttempt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Drill d;
    QVERIFY(d.active());
    // After an attempt ends, the focus is back on Button1, so the key goes to the button.
    d.attempt(2);
    QCOMPARE(QApplication::focusWidget(), d.form.Button1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(d.isRunning());
    QVERIFY(d.form.Timer1->isActive());
    QCOMPARE(QApplication::focusWidget(), d.form.Edit1);
    // The finished attempt's zero stays on show until the first tick.
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("0 s"));
    d.tick();
    QCOMPARE(d.form.Countdown->text(), QStringLiteral("59 s"));
}

// Builds 40 rows: each of the 3 keys with each of the 6 modifier sets, both starting and
// cancelling (36 rows), plus Space with Ctrl only on its press or only on its release, both ways
// (4 rows).
void TestAttempt::keyWithModifierOnButtonDoesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("held"); // while pressing, releasing or both
    QTest::addColumn<bool>("running");

    const QList<std::pair<const char*, int>> keys{
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    const QList<std::pair<const char*, int>> modifiers{
        {"Ctrl", Qt::ControlModifier},
        {"Shift", Qt::ShiftModifier},
        {"Alt", Qt::AltModifier},
        {"Meta", Qt::MetaModifier},
        {"Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier},
        {"keypad Ctrl", Qt::KeypadModifier | Qt::ControlModifier}};
    for (const auto& [keyName, key] : keys) {
        for (const auto& [modifierName, modifier] : modifiers) {
            for (const bool running : {false, true}) {
                const QString name = QStringLiteral("%1+%2 %3")
                                         .arg(modifierName, keyName, running ? "cancel" : "start");
                // "both" holds the modifiers on press and release alike.
                QTest::newRow(qPrintable(name)) << key << modifier << "both" << running;
            }
        }
        // Space clicks on its release, so a modifier at either end holds it back.
        if (key == Qt::Key_Space) {
            for (const QString held : {"press", "release"}) {
                for (const bool running : {false, true}) {
                    const QString name = QStringLiteral("Ctrl only on %1 of Space %2")
                                             .arg(held, running ? "cancel" : "start");
                    QTest::newRow(qPrintable(name))
                        << key << int(Qt::ControlModifier) << held << running;
                }
            }
        }
    }
}

// A modified Return, Enter or Space on the focused button must neither start nor cancel, nor leave
// the button pressed down. Afterwards the bare key must still toggle the state.
void TestAttempt::keyWithModifierOnButtonDoesNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, held);
    QFETCH(bool, running);
    Drill d;
    QVERIFY(d.active());
    d.attempt(2);
    // Starting moves the focus to Edit1, so the focus is put back on the button to cancel from
    // there.
    if (running) {
        d.click();
        d.form.Button1->setFocus(Qt::TabFocusReason);
    }
    QWidget* button = QApplication::focusWidget();
    QCOMPARE(button, d.form.Button1);
    QCOMPARE(d.isRunning(), running);

    const auto k = Qt::Key(key);
    const auto m = Qt::KeyboardModifiers(modifiers);
    if (held == "both") {
        QTest::keyClick(button, k, m);
    } else {
        QTest::keyPress(button, k, held == "press" ? m : Qt::NoModifier);
        QTest::keyRelease(button, k, held == "release" ? m : Qt::NoModifier);
    }
    QCOMPARE(d.isRunning(), running);
    QCOMPARE(d.form.Timer1->isActive(), running);
    // Versuche stays at the one finished attempt: a cancel, had it happened, counts nothing
    // either.
    QCOMPARE(TForm2Access::Versuche(d.form), 1);
    QVERIFY(!d.form.Button1->isDown());
    QCOMPARE(QApplication::focusWidget(), d.form.Button1);

    // The same key without modifiers still works.
    QTest::keyClick(button, k);
    QCOMPARE(d.isRunning(), !running);
}

// Button texts that differ from the running text only by case, a trailing blank or a missing mark.
// Each must start an attempt, as the layout text and an empty text do.
void TestAttempt::anyOtherButtonTextStarts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("layout text") << idle;
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << QStringLiteral("jetzt wird gerechnet!");
    QTest::newRow("trailing blank") << QStringLiteral("JETZT WIRD GERECHNET! ");
    QTest::newRow("no exclamation mark") << QStringLiteral("JETZT WIRD GERECHNET");
}

void TestAttempt::anyOtherButtonTextStarts() {
    QFETCH(QString, text);
    Drill d;
    d.form.Button1->setText(text);
    d.click();
    QVERIFY(d.isRunning());
    QVERIFY(d.form.Timer1->isActive());
    // A start resets Sekunden to 60.0, whatever the text was.
    QCOMPARE(TForm2Access::Sekunden(d.form), 60.0);
}

// A wrong "12" left in the field at the end is still there, and is selected when the next attempt
// starts. The first keystroke then replaces it: with 7 x 8 set, typing 5 then 6 gives 56, one
// right answer.
void TestAttempt::firstKeystrokeReplacesLeftoverAnswer() {
    Drill d;
    QVERIFY(d.active());
    d.click();
    TForm2Access::mal1(d.form) = 7;
    TForm2Access::mal2(d.form) = 8;
    QTest::keyClicks(d.form.Edit1, "12");
    d.tick(60);
    QCOMPARE(d.form.Edit1->text(), QStringLiteral("12"));

    d.click();
    QCOMPARE(QApplication::focusWidget(), d.form.Edit1);
    QCOMPARE(d.form.Edit1->selectedText(), QStringLiteral("12"));
    TForm2Access::mal1(d.form) = 7;
    TForm2Access::mal2(d.form) = 8;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QCOMPARE(d.form.Edit1->text(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_6);
    QCOMPARE(TForm2Access::richtig1(d.form), 1);
}

// Two right answers and 59 ticks, then the 60th tick is delivered from inside the check of the
// third right answer. That answer must count: best 3 over 1 attempt, with one sound.
void TestAttempt::attemptEndingInsideAnswerCheckCountsThatAnswer() {
    Drill d;
    d.click();
    d.answerRight(2);
    d.tick(59);
    bool delivered = false;
    // The callback runs where the window handles pending events during an answer check; the flag
    // makes it deliver the tick only once.
    d.form.setPendingEvents([&] {
        if (!delivered) {
            delivered = true;
            d.form.Timer1Timer();
        }
    });
    d.answerRight();

    QVERIFY(delivered);
    QVERIFY(!d.isRunning());
    QCOMPARE(d.form.top->text(), QStringLiteral("Bester:  3"));
    QCOMPARE(d.form.durch->text(), QStringLiteral("Durchschnitt 3 bei 1 Versuchen"));
    QCOMPARE(d.sounds.size(), 1);
    // The check goes on after the end: it clears the now disabled field and draws anew.
    QVERIFY(!d.form.Edit1->isEnabled());
    QVERIFY(d.form.Edit1->text().isEmpty());
    // The check's last recorded pause is 100 ms.
    QCOMPARE(d.pauses.last(), 100);
}

void TestAttempt::ticksDueDuringAPauseMergeIntoOne() {
    Drill d;
    // The window at a tenth of its pace and the timer faster still: a wrong answer's pause
    // blocks for 100 ms, two and a half periods of 40 ms.
    d.form.setPause([](int ms) { QThread::msleep(unsigned(ms / 10)); });
    d.click();
    d.form.Timer1->setInterval(40);
    // Each wrong answer blocks over more than two timer periods, yet processEvents moves the
    // countdown by one second only: 59 after the first, 58 after the second.
    for (int left : {59, 58}) {
        TForm2Access::mal1(d.form) = 2;
        TForm2Access::mal2(d.form) = 2;
        QTest::keyClick(d.form.Edit1, Qt::Key_9);
        QCoreApplication::processEvents();
        QCOMPARE(d.form.Countdown->text(), QString::number(left) + " s");
    }
}

void TestAttempt::keysDuringAPauseTakeEffectAfterItInOrder() {
    Drill d(true, Pauses::Real);
    QVERIFY(d.active());
    d.click();
    // Read by a zero-delay shot queued behind the two keys, so it sees the field after they have
    // been delivered.
    QString fieldInPause;
    // "0" then "1" answer the next problem 1 x 1 rightly; the other way round "1" is right and
    // "0" is left in the field.
    QVERIFY(d.answerWrongWithProbe([&] {
        postKey(d.form.Edit1, Qt::Key_0, "0");
        postKey(d.form.Edit1, Qt::Key_1, "1");
        QTimer::singleShot(0, &d.form, [&] { fieldInPause = d.form.Edit1->text(); });
    }));
    // The field still holds the wrong 9: the keys posted in the pause waited until it was over.
    QCOMPARE(fieldInPause, QStringLiteral("9"));
    QTRY_COMPARE_WITH_TIMEOUT(TForm2Access::richtig1(d.form), 1, 20000);
    // Flushes any events still queued, so the second check sees that no further right answer
    // followed.
    QCoreApplication::processEvents();
    QCOMPARE(d.form.Edit1->text(), QString());
    QCOMPARE(TForm2Access::richtig1(d.form), 1);
}

void TestAttempt::tickDueDuringAPauseRunsAfterIt() {
    Drill d(true, Pauses::Real);
    QVERIFY(d.active());
    d.click();
    int due = 0;
    QString countdownWhenDue;
    QString fieldWhenDue;
    // Declared before the lambda so the lambda can disconnect itself.
    QMetaObject::Connection watch;
    QVERIFY(d.answerWrongWithProbe([&] {
        // Connected after the window: its handler has had the tick when this one runs.
        watch = connect(d.form.Timer1, &QTimer::timeout, &d.form, [&] {
            if (++due < 2) {
                return;
            }
            countdownWhenDue = d.form.Countdown->text();
            fieldWhenDue = d.form.Edit1->text();
            // After the second tick, a one-hour interval keeps more ticks from falling due during
            // the rest of the test.
            d.form.Timer1->setInterval(3600 * 1000);
            QObject::disconnect(watch);
        });
        // A 1 ms interval makes ticks fall due while the pause is still on.
        d.form.Timer1->setInterval(1);
    }));
    // Two ticks fell due inside the pause and were handled there by nobody.
    QCOMPARE(due, 2);
    QCOMPARE(fieldWhenDue, QStringLiteral("9"));
    // 60 s shows that the window's handler did not count down inside the pause.
    QCOMPARE(countdownWhenDue, QStringLiteral("60 s"));
    // After it they count as one.
    QTRY_COMPARE_WITH_TIMEOUT(d.form.Countdown->text(), QStringLiteral("59 s"), 20000);
    QCoreApplication::processEvents();
    // Sekunden too dropped by exactly one.
    QCOMPARE(TForm2Access::Sekunden(d.form), 59.0);
}

void TestAttempt::closeDuringAPauseWaits_data() {
    // True closes through the window handle, as the close button does; false calls QWidget::close,
    // the path the row calls logout.
    QTest::addColumn<bool>("fromWindowSystem");
    QTest::newRow("close button") << true;
    QTest::newRow("logout") << false;
}

void TestAttempt::closeDuringAPauseWaits() {
    QFETCH(bool, fromWindowSystem);
    Drill d(true, Pauses::Real);
    QVERIFY(d.active());
    const QString ini = TForm2Access::IniDateiName(d.form);
    d.click();
    // Initialised to the failing values, so the checks below fail if the probe never ran.
    bool shownInPause = false;
    bool savedInPause = true;
    QVERIFY(d.answerWrongWithProbe([&] {
        // The close is asked for inside the pause. The window stays visible and writes no ini file
        // until the pause is over; then it hides and the file exists.
        fromWindowSystem ? d.form.windowHandle()->close() : d.form.close();
        shownInPause = d.form.isVisible();
        savedInPause = QFile::exists(ini);
    }));
    QVERIFY(shownInPause);
    QVERIFY(!savedInPause);
    QTRY_VERIFY_WITH_TIMEOUT(!d.form.isVisible(), 20000);
    QVERIFY(QFile::exists(ini));
}

void TestAttempt::nothingIsDrawnDuringAPause() {
    Drill d(true, Pauses::Real);
    QVERIFY(d.active());
    d.click();
    QImage atStart;
    QImage afterRepaint;
    // What is on screen at the start of the pause must not change, even after the countdown text
    // changes and a repaint is forced.
    QVERIFY(d.answerWrongWithProbe([&] {
        atStart = d.onScreen();
        d.form.Countdown->setText("7 s");
        d.form.repaint();
        afterRepaint = d.onScreen();
    }));
    // A null grab would compare equal to anything, so it must have worked.
    QVERIFY(!atStart.isNull());
    QCOMPARE(afterRepaint, atStart);
    // Once the pause is over, what it held back is drawn.
    QTRY_VERIFY_WITH_TIMEOUT(d.onScreen() != atStart, 20000);
}

// A missing file, an empty one, and 3000 filler bytes that are no audio; none of them can be
// played.
void TestAttempt::unplayableSoundChangesNothingElse_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("garbage") << QByteArray(3000, '\x5a') << true;
}

void TestAttempt::unplayableSoundChangesNothingElse() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    // false passes the Sound flag, so the sound goes to the real player instead of the list.
    Drill d(false);
    const QString sound = d.dir.filePath("yippee.mp3");
    if (exists) {
        QFile file(sound);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The window plays Soundname on a new best, so the first attempt with a score of 1 tries this
    // file.
    TForm2Access::Soundname(d.form) = sound;

    d.attempt(1);
    QCOMPARE(d.form.top->text(), QStringLiteral("Bester:  1"));
    QCOMPARE(d.form.durch->text(), QStringLiteral("Durchschnitt 1 bei 1 Versuchen"));
    QCOMPARE(TForm2Access::Versuche(d.form), 1);
    QCOMPARE(d.form.Button1->text(), idle);
    QVERIFY(!d.form.Edit1->isEnabled());
    // If a player is found, the test waits until it has given up on the file, so any late reaction
    // to the failure shows up before the checks below.
    if (auto* player = d.form.MediaPlayer1->findChild<QMediaPlayer*>()) {
        QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::InvalidMedia, 10000);
    }
    // No modal dialog or visible message box may report the failure.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<QMessageBox*>(w) || !w->isVisible());
    }

    // The next new best tries the file again and still scores.
    d.attempt(2);
    QCOMPARE(d.form.top->text(), QStringLiteral("Bester:  2"));
    QCOMPARE(TForm2Access::Versuche(d.form), 2);
}

QTEST_MAIN(TestAttempt)
#include "test_attempt.moc"
