// What a screen reader hears: every control that takes the focus or shows a result has a German
// name, and the live content (the problem, the scores) is part of it; the drill's moments are
// spoken while the focus stays in the answer field, and the score with the start button.
#include "form_access.h"
#include "shown_window.h"
#include "window/accessibility.h"
#include "window/announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <utility>

// Qt Test runs each private slot as a test; a slot ending in _data only fills the rows that the
// slot of the same name then reads with QFETCH, once per row.
class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void namesAreGerman_data();
    void namesAreGerman();
    void problemIsReadAsWords();
    void answerFieldIsNamedByTheProblem();
    void resultLabelsReadTheirValue();
    void slidersReportTheirValue();
    void labelWithMeaningOnce_data();
    void labelWithMeaningOnce();
    void resultLabelsAfterAnAttempt();
    void drillMomentsAreSpoken_data();
    void drillMomentsAreSpoken();
    void countdownAndEndAreSpoken();
    void attemptEndingInsideTheCheck_data();
    void attemptEndingInsideTheCheck();
    void attemptEndIsSpoken_data();
    void attemptEndIsSpoken();
    void messagesAreNeverSeen();
    void silentWithoutScreenReader();
};

namespace {

// Returns the Name a screen reader would fetch for the widget at this moment, or an empty string
// when Qt offers no accessible interface, so a comparison fails rather than dereferencing null.
QString nameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Same as nameOf, but for the Description, which the tests use for the hint read after the name
// and for the score on the start button.
QString descriptionOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Description) : QString();
}

// The window shown and active, its pauses and event runs logged instead of slept and processed.
struct ShownForm : ShownWindow {
    // Pauses, event runs and, once a ScreenReader is attached, every spoken or shown message land
    // here in call order, so a test can check what is said before or after each pause.
    QStringList log;

    // The handlers are set before present() so that no pause or event run of the window goes
    // unlogged; onSound stays empty, so sounds are dropped.
    ShownForm() {
        onPause = [this](int ms) { log << QString("pause %1").arg(ms); };
        onEvents = [this] { log << "events"; };
        present();
    }
    // Tests check this before pressing keys, so that a window that never became active fails at
    // once.
    bool ready() { return active(); }

    // The start button, reached and pressed from the keyboard.
    void start() {
        // The focus is set with a Tab reason before Space is pressed, as a keyboard user would
        // reach the button.
        form.Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.Button1, Qt::Key_Space);
    }
    QString problemShown(const char* sign) const {
        // Builds "first sign second" from the two operand labels, e.g. "7 mal 8"; the tests expect
        // this text as the spoken problem and as the answer field's name.
        return QString("%1 %2 %3").arg(form.multi1->text(), sign, form.multi2->text());
    }
    // Reads the operands the window drew rather than the labels; with multiplication false it
    // gives the sum, e.g. 7 and 8 give 15.
    int result(bool multiplication) {
        const int a = TForm2Access::mal1(form);
        const int b = TForm2Access::mal2(form);
        return multiplication ? a * b : a + b;
    }
    // Setting the remaining seconds to 1 makes the single tick that follows the attempt's last, so
    // an attempt ends without running 60 ticks as countAndEndAreSpoken does.
    void endAttempt() {
        TForm2Access::Sekunden(form) = 1.0;
        form.Timer1Timer();
    }
};

// A screen reader listening to the window: every message goes into the window's log with the text
// (and any description) a screen reader would fetch for it at that moment.
class ScreenReader : public QObject {
  public:
    // The listening hook is made to answer true; silentWithoutScreenReader leaves it as it is and
    // expects every Announcement hidden and nameless.
    explicit ScreenReader(ShownForm& f) : f_(f) {
        f.form.Ansage->setListening([] { return true; });
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Announcements carry their text; nothing appears.
        connect(f.form.Ansage, &Announcer::announced, this,
                [this](const QString& text) { f_.log << "say " + text + focusNote(); });
#endif
        // The filter goes only on the Announcement children that exist now; one made later would
        // not be logged.
        for (Announcement* voice : f.form.findChildren<Announcement*>()) {
            voice->installEventFilter(this);
        }
    }

    // Each notification with the text it appeared with; screen readers fetch the text later.
    QList<std::pair<QPointer<QWidget>, QString>> shown;
    // When set, every logged entry gets " (focus moved)" if the focus is elsewhere at that moment,
    // so an exact comparison of the log fails whenever speaking takes the focus away.
    QWidget* expectedFocus = nullptr;

  protected:
    // A notification is logged when it is shown, with its name and description as fetched then; a
    // shown widget without the Notification role is logged as such, so a silent one stands out.
    // Returning false lets the show go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) {
            return false;
        }
        // The cast holds because the filter is installed only on Announcement widgets.
        auto* voice = static_cast<QWidget*>(watched);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(voice);
        QString entry =
            a && a->role() == QAccessible::Notification ? "say " : "show (no notification) ";
        entry += nameOf(voice);
        if (!descriptionOf(voice).isEmpty()) {
            entry += " / " + descriptionOf(voice);
        }
        f_.log << entry + focusNote();
        // Keeps the widget and its name as they were when shown; drillMomentsAreSpoken later
        // checks that each widget still exists and still carries that name, as a screen reader
        // fetches the text later.
        shown.append({voice, nameOf(voice)});
        return false;
    }

  private:
    // Empty when no focus is expected or the expected widget has it.
    QString focusNote() const {
        return expectedFocus && QApplication::focusWidget() != expectedFocus ? " (focus moved)"
                                                                             : "";
    }

  public:
  private:
    // A reference, so the ScreenReader must not outlive its ShownForm; every test declares it
    // after the form, so it is destroyed first.
    ShownForm& f_;
};

} // namespace

// Each row gives a control's object name, the accessible name of a fresh window and whether a
// description is expected; the values follow from the defaults, sliders at 10 and 60 seconds left.
void TestAccessibility::namesAreGerman_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");
    QTest::newRow("answer field") << "Edit1"
                                  << "1 mal 1" << true;
    QTest::newRow("start button") << "Button1"
                                  << "DRÜCK MICH WENN DU BEREIT BIST" << true;
    QTest::newRow("first slider") << "TrackBar1"
                                  << "Größte erste Zahl" << true;
    QTest::newRow("second slider") << "TrackBar2"
                                   << "Größte zweite Zahl" << true;
    QTest::newRow("addition") << "RadioButton1"
                              << "Addition" << true;
    QTest::newRow("multiplication") << "RadioButton2"
                                    << "Multiplikation" << true;
    QTest::newRow("mode box") << "GroupBox1"
                              << "Rechenart" << false;
    QTest::newRow("countdown") << "Countdown"
                               << "Restzeit: 60 s" << true;
    QTest::newRow("best") << "top"
                          << "Bester Versuch" << false;
    // The meaning "Richtige Antworten" is put before the label text because "Richtig" is a
    // shorter, other word, as in labelWithMeaningOnce's row of that name.
    QTest::newRow("right answers") << "richtig"
                                   << "Richtige Antworten: Richtig im aktuellen" << false;
    QTest::newRow("average") << "durch"
                             << "Durchschnitt der Ergebnisse" << false;
    QTest::newRow("solution") << "Label1"
                              << "Lösung" << true;
    QTest::newRow("first value") << "Label2"
                                 << "Größte erste Zahl: 10" << false;
    QTest::newRow("second value") << "Label4"
                                  << "Größte zweite Zahl: 10" << false;
    QTest::newRow("problem") << "Rectangle1"
                             << "1 mal 1" << true;
}

// An unshown window is enough: the names are read from the accessible interfaces without showing
// or activating it.
void TestAccessibility::namesAreGerman() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(bool, described);
    TForm2 form;
    auto* w = form.findChild<QWidget*>(control);
    QVERIFY(w);
    QCOMPARE(nameOf(w), name);
    QCOMPARE(!descriptionOf(w).isEmpty(), described);
}

// With both sliders at 1 the draw can only give 1 mal 1; after that the name follows the labels
// and the mode at once, with no new draw: setting 7 and 8 gives "7 mal 8", and choosing addition
// turns it into "7 plus 8".
void TestAccessibility::problemIsReadAsWords() {
    TForm2 form;
    form.TrackBar1->setValue(1);
    form.TrackBar2->setValue(1);
    form.Neuerechnung();
    QCOMPARE(nameOf(form.Rectangle1), QString("1 mal 1"));
    form.multi1->setText("7");
    form.multi2->setText("8");
    QCOMPARE(nameOf(form.Rectangle1), QString("7 mal 8"));
    form.RadioButton1->click();
    QCOMPARE(nameOf(form.Rectangle1), QString("7 plus 8"));
}

// The answer field is named by the problem through both mode changes and through a right answer,
// which draws the next problem.
void TestAccessibility::answerFieldIsNamedByTheProblem() {
    ShownForm f;
    QVERIFY(f.ready());
    f.start();
    QCOMPARE(nameOf(f.form.Edit1), f.problemShown("mal"));
    f.form.RadioButton1->click();
    QCOMPARE(nameOf(f.form.Edit1), f.problemShown("plus"));
    QTest::keyClicks(f.form.Edit1, QString::number(f.result(false)));
    QCOMPARE(nameOf(f.form.Edit1), f.problemShown("plus"));
    f.form.RadioButton2->click();
    QCOMPARE(nameOf(f.form.Edit1), f.problemShown("mal"));
    // Read after the problem, and briefly: nothing in it that a screen reader spells out.
    const QString description = descriptionOf(f.form.Edit1);
    QVERIFY2(description.size() <= 20 && !description.contains(';'), qPrintable(description));
}

// Pause and sound hooks are silenced so the unshown window neither sleeps nor plays; clicking the
// start button starts an attempt, and one tick takes the countdown from 60 to 59.
void TestAccessibility::resultLabelsReadTheirValue() {
    TForm2 form;
    form.setPause([](int) {});
    form.setPlaySound([](const QString&) {});
    form.Button1->click();
    form.Timer1Timer();
    QCOMPARE(nameOf(form.Countdown), QString("Restzeit: 59 s"));
    const int result = TForm2Access::mal1(form) * TForm2Access::mal2(form);
    // Typing the product is one right answer, so the count label reads the meaning followed by
    // "Richtig: 1".
    QTest::keyClicks(form.Edit1, QString::number(result));
    QCOMPARE(nameOf(form.richtig), QString("Richtige Antworten: Richtig: 1"));
}

// A screen reader reads a slider through its value interface: the default 10 and the maximum 20
// must come through it.
void TestAccessibility::slidersReportTheirValue() {
    TForm2 form;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form.TrackBar1);
    QVERIFY(a && a->valueInterface());
    QCOMPARE(a->valueInterface()->currentValue().toInt(), 10);
    QCOMPARE(a->valueInterface()->maximumValue().toInt(), 20);
}

// The rows show the rule: the shown text is read as it is when it begins with the meaning's first
// word, whole, followed by its end, a blank or a colon; otherwise it is read as "meaning: shown";
// an empty meaning leaves it as it is.
void TestAccessibility::labelWithMeaningOnce_data() {
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::newRow("text is the meaning") << "Bester Versuch"
                                         << "Bester Versuch"
                                         << "Bester Versuch";
    QTest::newRow("text begins with the meaning's word") << "Durchschnitt"
                                                         << "Durchschnitt der Ergebnisse"
                                                         << "Durchschnitt der Ergebnisse";
    QTest::newRow("word then colon") << "Bester Versuch"
                                     << "Bester:  7"
                                     << "Bester:  7";
    QTest::newRow("a number only") << "Restzeit"
                                   << "60 s"
                                   << "Restzeit: 60 s";
    QTest::newRow("a longer word is another word") << "Durchschnitt"
                                                   << "Durchschnittlich 3"
                                                   << "Durchschnitt: Durchschnittlich 3";
    QTest::newRow("a shorter word is another word") << "Richtige Antworten"
                                                    << "Richtig: 3"
                                                    << "Richtige Antworten: Richtig: 3";
    QTest::newRow("no meaning") << ""
                                << "Lösung"
                                << "Lösung";
}

void TestAccessibility::labelWithMeaningOnce() {
    QFETCH(QString, meaning);
    QFETCH(QString, shown);
    QFETCH(QString, read);
    QCOMPARE(labelWithMeaning(meaning, shown), read);
}

// With both sliders at 1 each problem is 1 mal 1, so "11" is two right answers; after the end the
// best is 2 and the average 2 over 1 attempt.
void TestAccessibility::resultLabelsAfterAnAttempt() {
    ShownForm f;
    QVERIFY(f.ready());
    f.form.TrackBar1->setValue(1);
    f.form.TrackBar2->setValue(1);
    f.start();
    QTest::keyClicks(f.form.Edit1, "11");
    f.endAttempt();
    // The best label begins with "Bester", the meaning's first word, so it is read as shown,
    // double blank included.
    QCOMPARE(nameOf(f.form.top), QString("Bester:  2"));
    QCOMPARE(nameOf(f.form.durch), QString("Durchschnitt 2 bei 1 Versuchen"));
    QCOMPARE(nameOf(f.form.richtig), QString("Richtige Antworten: Richtig: 2"));
    QCOMPARE(nameOf(f.form.Countdown), QString("Restzeit: 0 s"));
}

// The rows give the log expected after the answer: a wrong answer first speaks "falsch" with the
// result; a right product runs events before its pause, a right sum pauses first.
void TestAccessibility::drillMomentsAreSpoken_data() {
    QTest::addColumn<bool>("multiplication");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QStringList>("aroundTheAnswer"); // with the result and the next problem

    // A right answer is told by the next problem alone.
    QTest::newRow("right product")
        << true << true << QStringList{"events", "pause 100", "say {next}"};
    QTest::newRow("wrong product")
        << true << false
        << QStringList{"say falsch, {result}", "events", "pause 1000", "say {next}"};
    QTest::newRow("right sum") << false << true << QStringList{"pause 100", "events", "say {next}"};
    QTest::newRow("wrong sum") << false << false
                               << QStringList{"say falsch, {result}", "events", "pause 1000",
                                              "say {next}"};
}

// Sliders at 9 keep operands at 9 or below, so one more than the result differs from it only in
// the last digit.
void TestAccessibility::drillMomentsAreSpoken() {
    QFETCH(bool, multiplication);
    QFETCH(bool, right);
    QFETCH(QStringList, aroundTheAnswer);
    const char* sign = multiplication ? "mal" : "plus";

    ShownForm f;
    ScreenReader reader(f);
    QVERIFY(f.ready());
    (multiplication ? f.form.RadioButton2 : f.form.RadioButton1)->setIsChecked(true);
    f.form.TrackBar1->setValue(9);
    f.form.TrackBar2->setValue(9);

    // Set before the start, so even the first spoken problem must find the focus in the answer
    // field.
    reader.expectedFocus = f.form.Edit1;
    f.start();
    QCOMPARE(f.log, QStringList{"say " + f.problemShown(sign)});

    f.log.clear();
    const int result = f.result(multiplication);
    // One more than the result is wrong only with its last digit; every shorter part waits.
    QTest::keyClicks(f.form.Edit1, QString::number(right ? result : result + 1));
    // The placeholders are filled only now: the next problem is known only from the labels after
    // the answer drew it.
    QStringList expected;
    for (const QString& line : std::as_const(aroundTheAnswer)) {
        expected << QString(line)
                        .replace("{result}", QString::number(result))
                        .replace("{next}", f.problemShown(sign));
    }
    QCOMPARE(f.log, expected);
    QVERIFY(f.form.Edit1->hasFocus());
    QCOMPARE(nameOf(f.form.Edit1), f.problemShown(sign));
    // The screen reader asks for each text only once the window handles events again.
    for (const auto& [voice, text] : std::as_const(reader.shown)) {
        QVERIFY(voice);
        QCOMPARE(nameOf(voice), text);
    }
}

// From a fresh start, 60 ticks say only the 30 and 10 second marks; the last tick ends the attempt
// and moves the focus to the start button, whose description carries the score, 0 right as nothing
// was typed.
void TestAccessibility::countdownAndEndAreSpoken() {
    ShownForm f;
    const ScreenReader reader(f);
    QVERIFY(f.ready());
    f.start();
    f.log.clear();
    for (int tick = 0; tick < 60; ++tick) {
        f.form.Timer1Timer();
    }
    QCOMPARE(f.log, (QStringList{"say noch 30 Sekunden", "say noch 10 Sekunden"}));
    QVERIFY(f.form.Button1->hasFocus());
    QCOMPARE(descriptionOf(f.form.Button1),
             QString("Zeit um: 0 richtig. Bester Versuch: 0. Durchschnitt: 0 bei 1 Versuch"));
}

// The answer is typed to 1 mal 1: "1" counts as right before the attempt ends, "2" speaks the
// result 1 and counts nothing.
void TestAccessibility::attemptEndingInsideTheCheck_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("end");
    QTest::newRow("right")
        << "1" << QStringList{"events", "pause 100"}
        << "Zeit um: 1 richtig. Bester Versuch: 1. Durchschnitt: 1 bei 1 Versuch";
    QTest::newRow("wrong")
        << "2" << QStringList{"say falsch, 1", "events", "pause 1000"}
        << "Zeit um: 0 richtig. Bester Versuch: 0. Durchschnitt: 0 bei 1 Versuch";
}

void TestAccessibility::attemptEndingInsideTheCheck() {
    QFETCH(QString, answer);
    QFETCH(QStringList, log);
    QFETCH(QString, end);

    ShownForm f;
    const ScreenReader reader(f);
    QVERIFY(f.ready());
    f.form.TrackBar1->setValue(1);
    f.form.TrackBar2->setValue(1);
    f.start();
    f.log.clear();
    // The last tick falls due while the check lets events run; the problem drawn after it cannot
    // be answered any more.
    f.form.setPendingEvents([&f] {
        f.log << "events";
        f.endAttempt();
    });
    QTest::keyClicks(f.form.Edit1, answer);
    QCOMPARE(f.log, log);
    QCOMPARE(descriptionOf(f.form.Button1), end);
}

// The averages show the rounding: 2 and 3 give 2.5 and read 2, 3 and 4 give 3.5 and read 4, so a
// half goes to the even neighbour; 1, 1 and 0 give 0.67 and read 1.
void TestAccessibility::attemptEndIsSpoken_data() {
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<QString>("lastEnd");
    QTest::newRow("first attempt")
        << QList<int>{7} << "Zeit um: 7 richtig. Bester Versuch: 7. Durchschnitt: 7 bei 1 Versuch";
    QTest::newRow("below the best")
        << QList<int>{10, 0}
        << "Zeit um: 0 richtig. Bester Versuch: 10. Durchschnitt: 5 bei 2 Versuchen";
    QTest::newRow("half rounds down to even")
        << QList<int>{2, 3}
        << "Zeit um: 3 richtig. Bester Versuch: 3. Durchschnitt: 2 bei 2 Versuchen";
    QTest::newRow("half rounds up to even")
        << QList<int>{3, 4}
        << "Zeit um: 4 richtig. Bester Versuch: 4. Durchschnitt: 4 bei 2 Versuchen";
    QTest::newRow("two thirds round up")
        << QList<int>{1, 1, 0}
        << "Zeit um: 0 richtig. Bester Versuch: 1. Durchschnitt: 1 bei 3 Versuchen";
}

void TestAccessibility::attemptEndIsSpoken() {
    QFETCH(QList<int>, scores);
    QFETCH(QString, lastEnd);

    ShownForm f;
    const ScreenReader reader(f);
    QVERIFY(f.ready());
    // Every problem is 1 x 1: each 1 typed is a right answer.
    f.form.TrackBar1->setValue(1);
    f.form.TrackBar2->setValue(1);
    for (const int score : std::as_const(scores)) {
        f.start();
        // QString(score, '1') types score ones, each a right answer to 1 mal 1.
        QTest::keyClicks(f.form.Edit1, QString(score, '1'));
        // Cleared just before the end, so only what the end itself says is compared.
        f.log.clear();
        f.endAttempt();
    }
    // Nothing of its own is said: the score is read with the start button as it takes the focus,
    // ahead of all else about it, and there stays until the next start.
    QCOMPARE(f.log, QStringList());
    QVERIFY(f.form.Button1->hasFocus());
    QCOMPARE(descriptionOf(f.form.Button1), lastEnd);
    // A new start replaces the score with the button's usual description.
    f.start();
    QCOMPARE(descriptionOf(f.form.Button1),
             QString("Startet einen Versuch von 60 Sekunden oder bricht den laufenden ab"));
}

// The two announcements must reach the log in call order while the window's picture stays the same
// pixel for pixel and the focus stays in the answer field; each Announcement has no size and takes
// no focus.
void TestAccessibility::messagesAreNeverSeen() {
    ShownForm f;
    const ScreenReader reader(f);
    QVERIFY(f.ready());
    f.form.Edit1->setFocus(Qt::TabFocusReason);
    QVERIFY(f.form.Edit1->hasFocus());
    const QImage before = f.form.grab().toImage();

    f.form.Ansage->announce("7 mal 8");
    f.form.Ansage->announce("falsch, 56");

    QCOMPARE(f.log, (QStringList{"say 7 mal 8", "say falsch, 56"}));
    QCOMPARE(f.form.grab().toImage(), before);
    QVERIFY(f.form.Edit1->hasFocus());
    for (const Announcement* voice : f.form.findChildren<Announcement*>()) {
        QCOMPARE(voice->size(), QSize(0, 0));
        QCOMPARE(voice->focusPolicy(), Qt::NoFocus);
    }
}

// No ScreenReader here, so the listening hook is untouched; "12" gives one right answer and then a
// wrong one, and after the attempt every Announcement is still hidden and nameless.
void TestAccessibility::silentWithoutScreenReader() {
    // No screen reader serves the offscreen platform.
    QVERIFY(!QAccessible::isActive());
    ShownForm f;
    QVERIFY(f.ready());
    f.form.TrackBar1->setValue(1);
    f.form.TrackBar2->setValue(1);
    f.start();
    QTest::keyClicks(f.form.Edit1, "12");
    f.endAttempt();
    for (const Announcement* voice : f.form.findChildren<Announcement*>()) {
        QVERIFY(voice->isHidden());
        QVERIFY(voice->accessibleName().isEmpty());
    }
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
