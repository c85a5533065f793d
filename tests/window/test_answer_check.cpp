// The answer check as the learner meets it: keystrokes into the real window, with the feedback
// pauses and the "let pending events run" step recorded instead of slept and processed.
#include "core/random.h"
#include "form_access.h"
#include "shown_window.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// Opaque colours written as ARGB; the tests set them as fills and expect them back.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb lime = 0xFF00FF00;

// Turns a fill into a word for the logs, so failures show "red" or "grey" rather than a hex
// number; FillRect's default fill is called grey, anything else is shown in hex.
QString colourName(QRgb colour) {
    switch (colour) {
    case white:
        return "white";
    case red:
        return "red";
    case lime:
        return "lime";
    case FillRect::defaultFill:
        return "grey";
    default:
        return QString::number(colour, 16);
    }
}

// Types a key script into a widget: '\b' is Backspace, '\x01' is Ctrl+A, everything else is typed
// as one key event per character, so each character is one change of the field.
void typeKeys(QWidget* widget, const QString& keys) {
    // toUcs4 walks code points, so an emoji, two UTF-16 units, is one key event; past ASCII the
    // character is sent as text with Key_unknown, as keyClick's char overload takes one byte.
    for (const char32_t c : keys.toUcs4()) {
        if (c == U'\b') {
            QTest::keyClick(widget, Qt::Key_Backspace);
        } else if (c == U'\x01') {
            QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        } else if (c < 0x80) {
            QTest::keyClick(widget, char(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
        }
    }
}

// The window shown and focused on the answer field, its settings file in a fresh folder, and a log
// of every pause and every pending-events step with what the window showed at that moment.
struct Drill : ShownWindow {
    // One entry per pause or events step, with the fill, the solution label, the field and the
    // count at that moment.
    QStringList log;
    // The file name of each sound, in the order played.
    QStringList sounds;
    // Run once, inside the next pending-events step or pause, then dropped.
    std::function<void()> duringEvents;
    // Set by a test to act inside a pause, e.g. closing the window there.
    std::function<void()> duringPause;

    Drill() {
        onPause = [this](int ms) {
            log << QString("pause %1: %2").arg(ms).arg(state());
            // std::exchange clears the action before it runs, so an action that causes a further
            // pause or events step does not run itself again.
            if (auto action = std::exchange(duringPause, nullptr)) {
                action();
            }
        };
        onEvents = [this] {
            log << "events: " + state();
            if (auto action = std::exchange(duringEvents, nullptr)) {
                action();
            }
        };
        onSound = [this](const QString& file) { sounds << file; };
        // Every problem drawn after the one a test sets up is 1 and 1.
        form.TrackBar1->setValue(1);
        form.TrackBar2->setValue(1);
        present();
    }

    // Fails early when the window never becomes active or the answer field will not take the
    // focus.
    bool ready() {
        if (!active()) {
            return false;
        }
        form.Edit1->setFocus(Qt::TabFocusReason);
        return form.Edit1->hasFocus();
    }

    // For example "lime, Lösung, field '12', count 1".
    QString state() {
        return QString("%1, %2, field '%3', count %4")
            .arg(colourName(form.Rectangle1->fillColor()), form.Label1->text(), form.Edit1->text())
            .arg(TForm2Access::richtig1(form));
    }

    // Only one radio is checked; sumUnlessMultiplicationIsChecked shows that unchecking
    // multiplication alone also gives sums.
    void setMultiplication(bool multiplication) {
        (multiplication ? form.RadioButton2 : form.RadioButton1)->setIsChecked(true);
    }

    // The problem on show, as a draw would leave it.
    void setProblem(int first, int second) {
        // Both the operands the check computes with and the labels on show are set, so a test that
        // skips the draw keeps them in step.
        TForm2Access::mal1(form) = first;
        TForm2Access::mal2(form) = second;
        form.multi1->setText(QString::number(first));
        form.multi2->setText(QString::number(second));
    }

    void type(const QString& keys) { typeKeys(form.Edit1, keys); }

    // Through the clipboard and Ctrl+V the whole text arrives as one change, where type makes one
    // change per character.
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(form.Edit1, Qt::Key_V, Qt::ControlModifier);
    }

    // The operands only, without the sign, e.g. "1 1".
    QString problemShown() const { return form.multi1->text() + " " + form.multi2->text(); }
};

// Records what the feedback widgets show when they are actually drawn, each sight once.
class DrawRecorder : public QObject {
  public:
    // Watches the fill, the field, the solution label and the count label, the widgets that show
    // the feedback.
    DrawRecorder(TForm2& form, QStringList& log) : form_(form), log_(log) {
        for (QWidget* w :
             {static_cast<QWidget*>(form.Rectangle1), static_cast<QWidget*>(form.Edit1),
              static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.richtig)}) {
            w->installEventFilter(this);
        }
    }

  protected:
    // Records at paint time what the widget holds then; a sight already in the log is not added
    // again, so the log keeps the order in which each sight first appeared.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QString drawn;
            if (watched == form_.Rectangle1) {
                drawn = "draw " + colourName(form_.Rectangle1->fillColor());
            } else if (watched == form_.Edit1) {
                drawn = "draw field '" + form_.Edit1->text() + "'";
            } else {
                drawn = "draw " + static_cast<QLabel*>(watched)->text();
            }
            if (!log_.contains(drawn)) {
                log_ << drawn;
            }
        }
        return false;
    }

  private:
    TForm2& form_;
    QStringList& log_;
};

} // namespace

// Every slot is run by Qt Test; a _data slot fills the rows that its partner reads.
class TestAnswerCheck : public QObject {
    Q_OBJECT

  private slots:
    void judgesEachChange_data();
    void judgesEachChange();
    void feedbackIsDrawnWhenEventsRun_data();
    void feedbackIsDrawnWhenEventsRun();
    void startUpProblemIsTheOneOnShow_data();
    void startUpProblemIsTheOneOnShow();
    void deletingBackToEmptyOnlyWhitens();
    void clearingAnEmptyFieldRaisesNothing();
    void writtenSumIsNotJudged();
    void hugePasteIsHeldAtTheFieldsLimit();
    void sumUnlessMultiplicationIsChecked();
    void textsTypedOrPasted_data();
    void textsTypedOrPasted();
    void nestedKeystrokesMeetTheProblemOnShow();
    void attemptEndingInsideEventsKeepsTheAnswer_data();
    void attemptEndingInsideEventsKeepsTheAnswer();
    void startButtonInsideEvents_data();
    void startButtonInsideEvents();
    void closingInsideTheCheck_data();
    void closingInsideTheCheck();
    void drawsWithinTheSliders_data();
    void drawsWithinTheSliders();
    void drawTakesFirstOperandFirst();
};

void TestAnswerCheck::judgesEachChange_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("countAfter");

    // The count label's text while no right answer has been counted.
    const QString untouched = "Richtig im aktuellen";
    QTest::newRow("right product") << true << 3 << 4 << "12"
                                   << QStringList{"events: lime, Lösung, field '12', count 1",
                                                  "pause 100: lime, Lösung, field '12', count 1"}
                                   << ""
                                   << "Richtig: 1";
    // For 3 mal 4 a wrong product shows the solution 12 in the label; a wrong sum of 5 and 7
    // instead writes 12 into the field.
    QTest::newRow("wrong product shows the solution")
        << true << 3 << 4 << "21"
        << QStringList{"events: red, Lösung: 12, field '21', count 0",
                       "pause 1000: red, Lösung: 12, field '21', count 0"}
        << "" << untouched;
    QTest::newRow("right sum pauses before events")
        << false << 5 << 7 << "12"
        << QStringList{"pause 100: lime, Lösung, field '12', count 1",
                       "events: lime, Lösung, field '12', count 1"}
        << ""
        << "Richtig: 1";
    QTest::newRow("wrong sum writes the result")
        << false << 5 << 7 << "13"
        << QStringList{"events: red, Lösung, field '12', count 0",
                       "pause 1000: red, Lösung, field '12', count 0"}
        << "" << untouched;
    // 1 mal 1, and every later draw too, so each keystroke is a right answer: the field shows '1'
    // both times and the count climbs to 2.
    QTest::newRow("two right answers in a row")
        << true << 1 << 1 << "11"
        << QStringList{"events: lime, Lösung, field '1', count 1",
                       "pause 100: lime, Lösung, field '1', count 1",
                       "events: lime, Lösung, field '1', count 2",
                       "pause 100: lime, Lösung, field '1', count 2"}
        << ""
        << "Richtig: 2";
    // 1 is below 12 and could still become it, so nothing is judged; 5 below 6 waits too, until 56
    // is wrong.
    QTest::newRow("smaller waits") << true << 3 << 4 << "1" << QStringList{} << "1" << untouched;
    QTest::newRow("smaller with a further digit is wrong")
        << true << 2 << 3 << "56"
        << QStringList{"events: red, Lösung: 6, field '56', count 0",
                       "pause 1000: red, Lösung: 6, field '56', count 0"}
        << "" << untouched;
    // The Backspace empties the field, which only whitens, and 6 is then right for 2 mal 3.
    QTest::newRow("deleting the smaller one lets the result through")
        << true << 2 << 3 << "5\b6"
        << QStringList{"events: lime, Lösung, field '6', count 1",
                       "pause 100: lime, Lösung, field '6', count 1"}
        << ""
        << "Richtig: 1";
    QTest::newRow("negative waits")
        << false << 5 << 7 << "-99" << QStringList{} << "-99" << untouched;
}

void TestAnswerCheck::judgesEachChange() {
    QFETCH(bool, multiplication);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, keys);
    QFETCH(QStringList, log);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, countAfter);

    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(multiplication);
    d.setProblem(first, second);
    // Red is set first, so the test sees that every row ends on white.
    d.form.Rectangle1->setFillColor(red);

    d.type(keys);

    QCOMPARE(d.log, log);
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
    QCOMPARE(d.form.Edit1->text(), fieldAfter);
    QCOMPARE(d.form.Label1->text(), "Lösung");
    QCOMPARE(d.form.richtig->text(), countAfter);
    // A judged row drew a new problem, 1 1 from the sliders; an unjudged one keeps the problem set
    // up.
    const bool judged = !log.isEmpty();
    QCOMPARE(d.problemShown(), judged ? "1 1" : QString("%1 %2").arg(first).arg(second));
    QCOMPARE(TForm2Access::mal1(d.form), judged ? 1 : first);
}

void TestAnswerCheck::feedbackIsDrawnWhenEventsRun_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("drawnAroundThePause");
    QTest::addColumn<QString>("alsoDrawnWithTheFill");

    QTest::newRow("right product")
        << true << "12" << QStringList{"events", "draw lime", "pause 100"} << "draw Richtig: 1";
    QTest::newRow("wrong product")
        << true << "13" << QStringList{"events", "draw red", "pause 1000"} << "draw Lösung: 12";
    QTest::newRow("right sum") << false << "7" << QStringList{"pause 100", "events", "draw lime"}
                               << "draw Richtig: 1";
    QTest::newRow("wrong sum") << false << "8" << QStringList{"events", "draw red", "pause 1000"}
                               << "draw field '7'";
}

// Here the events step really processes events, so the paints the check queued happen inside it.
void TestAnswerCheck::feedbackIsDrawnWhenEventsRun() {
    QFETCH(bool, multiplication);
    QFETCH(QString, keys);
    QFETCH(QStringList, drawnAroundThePause);
    QFETCH(QString, alsoDrawnWithTheFill);

    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(multiplication);
    d.setProblem(3, 4);
    QStringList drawn;
    d.form.setPause([&](int ms) { drawn << QString("pause %1").arg(ms); });
    d.form.setPendingEvents([&] {
        drawn << "events";
        QCoreApplication::processEvents();
    });
    // The window's pending paints run before the recorder is made, so none of them enter the log.
    QCoreApplication::processEvents();
    const DrawRecorder recorder(d.form, drawn);

    d.type(keys);

    // Keeps the pause and events markers and the fill colours; the label or field draw is checked
    // apart, only for coming after the events step.
    QStringList fill;
    for (const QString& entry : std::as_const(drawn)) {
        if (!entry.startsWith("draw ") || entry == "draw red" || entry == "draw lime") {
            fill << entry;
        }
    }
    QCOMPARE(fill, drawnAroundThePause);
    const qsizetype drawnAt = drawn.indexOf(alsoDrawnWithTheFill);
    QVERIFY2(drawnAt > drawn.indexOf("events"), qPrintable(drawn.join(" | ")));
}

// With the sliders at 1 the window starts on 1 1, and that problem is judged as it stands: 0 waits
// for the product, 2 is the right sum, 3 is too much.
void TestAnswerCheck::startUpProblemIsTheOneOnShow_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("1 is right") << true << "1"
                                << QStringList{"events: lime, Lösung, field '1', count 1",
                                               "pause 100: lime, Lösung, field '1', count 1"};
    QTest::newRow("3 is wrong") << true << "3"
                                << QStringList{"events: red, Lösung: 1, field '3', count 0",
                                               "pause 1000: red, Lösung: 1, field '3', count 0"};
    QTest::newRow("0 waits") << true << "0" << QStringList{};
    QTest::newRow("2 is the sum") << false << "2"
                                  << QStringList{"pause 100: lime, Lösung, field '2', count 1",
                                                 "events: lime, Lösung, field '2', count 1"};
    QTest::newRow("3 is too much") << false << "3"
                                   << QStringList{"events: red, Lösung, field '2', count 0",
                                                  "pause 1000: red, Lösung, field '2', count 0"};
}

void TestAnswerCheck::startUpProblemIsTheOneOnShow() {
    QFETCH(bool, multiplication);
    QFETCH(QString, keys);
    QFETCH(QStringList, log);

    Drill d;
    QVERIFY(d.ready());
    QCOMPARE(d.problemShown(), "1 1");
    d.setMultiplication(multiplication);

    d.type(keys);

    QCOMPARE(d.log, log);
}

// Deleting down to empty whitens even a lime fill, judges nothing and leaves the problem, label
// and count as they were.
void TestAnswerCheck::deletingBackToEmptyOnlyWhitens() {
    Drill d;
    QVERIFY(d.ready());
    d.setProblem(7, 8);
    d.type("5");
    d.form.Rectangle1->setFillColor(lime);

    d.type("\b");

    QCOMPARE(d.form.Edit1->text(), "");
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
    QCOMPARE(d.log, QStringList{});
    QCOMPARE(d.problemShown(), "7 8");
    QCOMPARE(d.form.Label1->text(), "Lösung");
    QCOMPARE(TForm2Access::richtig1(d.form), 0);
}

// Setting empty text on an empty field changes nothing, so the fill stays red.
void TestAnswerCheck::clearingAnEmptyFieldRaisesNothing() {
    Drill d;
    QVERIFY(d.ready());
    d.form.Rectangle1->setFillColor(red);

    d.form.Edit1->setText(QString());

    QCOMPARE(d.form.Rectangle1->fillColor(), red);
}

void TestAnswerCheck::writtenSumIsNotJudged() {
    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(false);
    d.setProblem(5, 7);
    bool undoable = true;
    QString shown;
    // Undo inside the feedback must not bring back the wrong answer, which would be judged again.
    d.duringEvents = [&] {
        // Read inside the wrong sum's events step, while the field shows the written result 12.
        undoable = d.form.Edit1->isUndoAvailable();
        shown = d.form.Edit1->displayText();
        QTest::keyClick(d.form.Edit1, Qt::Key_Z, Qt::ControlModifier);
    };

    d.type("13");

    QCOMPARE(d.log, (QStringList{"events: red, Lösung, field '12', count 0",
                                 "pause 1000: red, Lösung, field '12', count 0"}));
    QVERIFY(!undoable);
    QCOMPARE(shown, "12");
    QCOMPARE(d.form.richtig->text(), "Richtig im aktuellen");
    // The field still reports later changes: the next answer is judged as usual.
    d.type("2");
    // After the feedback the problem is 1 1, so "2" is the right sum: two more log entries and a
    // count of 1.
    QCOMPARE(d.log.size(), 4);
    QCOMPARE(TForm2Access::richtig1(d.form), 1);
}

// Unchecking multiplication leaves neither radio checked, and 5 and 7 are then judged as a sum.
void TestAnswerCheck::sumUnlessMultiplicationIsChecked() {
    Drill d;
    QVERIFY(d.ready());
    d.form.RadioButton2->setIsChecked(false);
    QVERIFY(!d.form.RadioButton1->isChecked());
    d.setProblem(5, 7);

    d.type("12");

    QCOMPARE(d.log, (QStringList{"pause 100: lime, Lösung, field '12', count 1",
                                 "events: lime, Lösung, field '12', count 1"}));
}

// Each row is typed or pasted onto 3 mal 4; right says whether the field takes it as 12 at once,
// and the mend is the keys that make it 12 otherwise.
void TestAnswerCheck::textsTypedOrPasted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("mend");

    // The problem is 3 x 4; a mend is a key script that deletes what is in the way.
    QTest::newRow("leading zero") << "012" << false << true << "";
    QTest::newRow("leading blank") << " 12" << false << true << "";
    QTest::newRow("plus sign") << "+12" << false << true << "";
    // Both hex rows are right, as 12 can be written in hex.
    QTest::newRow("dollar hex") << "$C" << false << true << "";
    QTest::newRow("0x hex") << "0x0c" << false << true << "";
    QTest::newRow("10,000 zeros first") << QString(10000, '0') + "12" << true << true << "";
    QTest::newRow("10,000 blanks first") << QString(10000, ' ') + "12" << true << true << "";

    // These texts are left standing unjudged; "\x01" selects all so that "12" replaces it, and
    // "1,2" mended with "\b\b2" leaves 1, which waits, then 12.
    QTest::newRow("trailing blank") << "12 " << true << false << "\b";
    QTest::newRow("decimal comma") << "1,2" << true << false << "\b\b2";
    QTest::newRow("two signs") << "--5" << true << false << "\b\b\b12";
    QTest::newRow("0x alone") << "0x" << true << false << "\b12";
    QTest::newRow("dollar alone") << "$" << true << false << "\b12";
    QTest::newRow("tab") << "12\t" << true << false << "\b";
    QTest::newRow("blanks only") << "   " << true << false << "12";
    QTest::newRow("word") << "zwölf" << false << false
                          << "\x01"
                             "12";
    QTest::newRow("emoji typed") << "😀" << false << false << "\b12";
    QTest::newRow("emoji pasted") << "12😀" << true << false << "\b";
    QTest::newRow("10,000 digits") << QString(10000, '1') << true << false
                                   << "\x01"
                                      "12";
    QTest::newRow("hex beyond 32 bits") << "$100000000" << true << false
                                        << "\x01"
                                           "12";
}

void TestAnswerCheck::textsTypedOrPasted() {
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(bool, right);
    QFETCH(QString, mend);

    Drill d;
    QVERIFY(d.ready());
    d.setProblem(3, 4);
    d.form.Rectangle1->setFillColor(red);

    pasted ? d.paste(text) : d.type(text);

    // A right text counts once and logs two entries, the first an events step with lime, as for
    // any right product.
    if (right) {
        QCOMPARE(TForm2Access::richtig1(d.form), 1);
        QCOMPARE(d.log.size(), 2);
        QCOMPARE(d.log.at(0).left(14), "events: lime, ");
        return;
    }
    // A wrong text stays in the field exactly as entered, the fill turns white and nothing is
    // logged.
    QCOMPARE(d.form.Edit1->text(), text);
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
    QCOMPARE(d.log, QStringList{});
    QCOMPARE(TForm2Access::richtig1(d.form), 0);

    d.type(mend);

    QCOMPARE(TForm2Access::richtig1(d.form), 1);
    QCOMPARE(d.form.Edit1->text(), "");
}

// The inner keys run inside the wrong answer's events step: the inner check logs its events and
// pause first, the outer pause follows with the field empty, and the label still reads "Lösung:
// 12" until the outer check ends.
void TestAnswerCheck::nestedKeystrokesMeetTheProblemOnShow() {
    Drill d;
    QVERIFY(d.ready());
    d.setProblem(3, 4);
    // The learner corrects 13 to 12 while the wrong answer's feedback is being drawn.
    d.duringEvents = [&] { d.type("\b2"); };

    d.type("13");

    QCOMPARE(d.log, (QStringList{"events: red, Lösung: 12, field '13', count 0",
                                 "events: lime, Lösung: 12, field '12', count 1",
                                 "pause 100: lime, Lösung: 12, field '12', count 1",
                                 "pause 1000: white, Lösung: 12, field '', count 1"}));
    QCOMPARE(TForm2Access::richtig1(d.form), 1);
    QCOMPARE(d.form.Label1->text(), "Lösung");
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
}

// A product runs its events before the pause, so the pause already sees the attempt ended and the
// fill white; a sum pauses first.
void TestAnswerCheck::attemptEndingInsideEventsKeepsTheAnswer_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("product") << true
                             << QStringList{"events: lime, Lösung, field '12', count 1",
                                            "pause 100: white, Lösung, field '12', count 1"};
    QTest::newRow("sum") << false
                         << QStringList{"pause 100: lime, Lösung, field '12', count 1",
                                        "events: lime, Lösung, field '12', count 1"};
}

// The start button begins an attempt, and 1 second left makes the tick run inside the events step
// the last.
void TestAnswerCheck::attemptEndingInsideEventsKeepsTheAnswer() {
    QFETCH(bool, multiplication);
    QFETCH(QStringList, log);

    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(multiplication);
    d.form.Button1Click();
    d.setProblem(multiplication ? 3 : 5, multiplication ? 4 : 7);
    TForm2Access::Sekunden(d.form) = 1.0;
    // The last tick of the attempt was queued behind the keystroke.
    d.duringEvents = [&] { d.form.Timer1Timer(); };

    d.type("12");

    QCOMPARE(d.log, log);
    // The right answer still counts as the attempt's best, and exactly one sound is played.
    QCOMPARE(TForm2Access::spitze(d.form), 1);
    QCOMPARE(d.sounds.size(), 1);
    QVERIFY(!d.form.Timer1->isActive());
    QVERIFY(!d.form.Edit1->isEnabled());
    // The check still finished its steps after the attempt was over.
    QCOMPARE(d.form.Edit1->text(), "");
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
    QCOMPARE(d.problemShown(), "1 1");
}

// Clicked inside the check, the button cancels a running attempt and keeps its count of 1, or
// starts one and sets the count back to 0.
void TestAnswerCheck::startButtonInsideEvents_data() {
    QTest::addColumn<bool>("attemptRunning");
    QTest::addColumn<bool>("timerAfter");
    QTest::addColumn<int>("countAfter");

    QTest::newRow("cancels the attempt") << true << false << 1;
    QTest::newRow("starts an attempt") << false << true << 0;
}

void TestAnswerCheck::startButtonInsideEvents() {
    QFETCH(bool, attemptRunning);
    QFETCH(bool, timerAfter);
    QFETCH(int, countAfter);

    Drill d;
    QVERIFY(d.ready());
    if (attemptRunning) {
        d.form.Button1Click();
    }
    d.setProblem(3, 4);
    d.duringEvents = [&] { QTest::mouseClick(d.form.Button1, Qt::LeftButton); };

    d.type("12");

    QCOMPARE(d.log.size(), 2);
    QVERIFY(d.log.at(1).startsWith("pause 100: "));
    QCOMPARE(d.form.Timer1->isActive(), timerAfter);
    QCOMPARE(TForm2Access::richtig1(d.form), countAfter);
    QCOMPARE(d.form.Edit1->text(), "");
    QCOMPARE(d.form.Rectangle1->fillColor(), white);
    QCOMPARE(d.problemShown(), "1 1");
    // Stopped so an attempt started here does not keep ticking after the test.
    d.form.Timer1->stop();
}

// Eight rows: each mode with a right and a wrong answer, closed inside the events step or inside
// the pause.
void TestAnswerCheck::closingInsideTheCheck_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("inPause");

    for (const bool inPause : {false, true}) {
        const char* where = inPause ? "pause" : "events";
        QTest::addRow("right product, %s", where) << true << "12" << inPause;
        QTest::addRow("wrong product, %s", where) << true << "13" << inPause;
        QTest::addRow("right sum, %s", where) << false << "12" << inPause;
        QTest::addRow("wrong sum, %s", where) << false << "13" << inPause;
    }
}

// The close succeeds inside the check: the window hides, the timer stops and the settings file is
// written to the test's folder, while the check still finishes its two steps and draws 1 1.
void TestAnswerCheck::closingInsideTheCheck() {
    QFETCH(bool, multiplication);
    QFETCH(QString, keys);
    QFETCH(bool, inPause);

    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(multiplication);
    d.form.Button1Click();
    d.setProblem(multiplication ? 3 : 5, multiplication ? 4 : 7);
    (inPause ? d.duringPause : d.duringEvents) = [&] { QVERIFY(d.form.close()); };

    d.type(keys);

    QVERIFY(!d.form.isVisible());
    QVERIFY(!d.form.Timer1->isActive());
    QVERIFY(QFileInfo::exists(TForm2Access::IniDateiName(d.form)));
    QCOMPARE(d.log.size(), 2);
    QCOMPARE(d.form.Edit1->text(), "");
    QCOMPARE(d.form.Label1->text(), "Lösung");
    QCOMPARE(d.problemShown(), "1 1");
}

void TestAnswerCheck::drawsWithinTheSliders_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<int>("firstLimit");
    QTest::addColumn<int>("secondLimit");

    QTest::newRow("both at 1") << true << 1 << 1;
    QTest::newRow("uneven limits") << true << 2 << 20;
    QTest::newRow("addition maxima") << false << 100 << 100;
}

// Seed 7 makes the 2000 draws repeatable; every value from 1 to each limit must turn up, and no
// draw may touch the field, fill, sign or log.
void TestAnswerCheck::drawsWithinTheSliders() {
    QFETCH(bool, multiplication);
    QFETCH(int, firstLimit);
    QFETCH(int, secondLimit);

    Drill d;
    QVERIFY(d.ready());
    d.setMultiplication(multiplication);
    d.form.TrackBar1->setValue(firstLimit);
    d.form.TrackBar2->setValue(secondLimit);
    d.setProblem(9, 9);
    d.form.Edit1->setText("5");
    d.form.Rectangle1->setFillColor(red);
    const QString sign = d.form.mal->text();
    rechenfest::seedRandom(7);

    QSet<int> firsts;
    QSet<int> seconds;
    for (int i = 0; i < 2000; ++i) {
        d.form.Neuerechnung();
        const int first = TForm2Access::mal1(d.form);
        const int second = TForm2Access::mal2(d.form);
        QVERIFY(first >= 1 && first <= firstLimit);
        QVERIFY(second >= 1 && second <= secondLimit);
        QCOMPARE(d.problemShown(), QString("%1 %2").arg(first).arg(second));
        firsts.insert(first);
        seconds.insert(second);
    }
    // Equal sizes mean every value from 1 to the limit was drawn at least once.
    QCOMPARE(firsts.size(), firstLimit);
    QCOMPARE(seconds.size(), secondLimit);
    // A draw shows the problem and touches nothing else.
    QCOMPARE(d.form.Edit1->text(), "5");
    QCOMPARE(d.form.Rectangle1->fillColor(), red);
    QCOMPARE(d.form.mal->text(), sign);
    QCOMPARE(d.log, QStringList{});
}

// The same seed twice: the window's draw must take the first operand's number, below 20, before
// the second's, below 7.
void TestAnswerCheck::drawTakesFirstOperandFirst() {
    Drill d;
    QVERIFY(d.ready());
    d.form.TrackBar1->setValue(20);
    d.form.TrackBar2->setValue(7);
    rechenfest::seedRandom(12345);
    const int first = rechenfest::randomBelow(20) + 1;
    const int second = rechenfest::randomBelow(7) + 1;
    rechenfest::seedRandom(12345);

    d.form.Neuerechnung();

    QCOMPARE(TForm2Access::mal1(d.form), first);
    QCOMPARE(TForm2Access::mal2(d.form), second);
}

// hugePasteIsHeldAtTheFieldsLimit is declared in the class, so it runs even though its body
// follows this line.
QTEST_MAIN(TestAnswerCheck)
void TestAnswerCheck::hugePasteIsHeldAtTheFieldsLimit() {
    // 100000 sevens are held at the field's limit, the fill stays white and nothing is judged.
    Drill d;
    QVERIFY(d.ready());
    d.setProblem(3, 4);
    // Without a limit, undo history and layout grew without bound under pasted junk.
    d.paste(QString(100000, '7'));
    QCOMPARE(d.form.Edit1->text().size(), AnswerEdit::maxAnswerLength);
    QCOMPARE(d.form.Rectangle1->fillColor(), QRgb(0xFFFFFFFF));
    QVERIFY(d.log.isEmpty());
    // The drill goes on once the junk is gone.
    d.form.Edit1->selectAll();
    d.type("12");
    QCOMPARE(TForm2Access::richtig1(d.form), 1);
}

#include "test_answer_check.moc"
