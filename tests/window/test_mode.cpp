/*
 * Drives a shown TForm2 through simulated clicks and keys on its two mode radio buttons, their
 * group box, the sliders and the answer box, and checks what the window's handlers leave behind.
 * init gives every test a fresh ShownWindow whose pause hook records each requested pause together
 * with the problem area's fill at that moment, and cleanup destroys the window again. Each test
 * first puts the form into a known mode and known slider values, and marks the sign and fill with
 * values no handler writes. Only then does it call record, so the log holds just the reports
 * caused by the action under test. Data tables then compare that ordered log, the sign, the fill,
 * the slider maxima and the focus.
 */
#include "form_access.h"
#include "shown_window.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Opaque ARGB colours. Red is the mark markProblemArea paints, so an expected red fill means no
// handler repainted the problem area. White is what the mode's Change handler paints. Lime and red
// are the fills seen at the pause after the right and the wrong answer in switchDuringAttempt.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb lime = 0xFF00FF00;

// A neutral sign that no handler writes, to see whether one wrote it.
const QString untouched = QStringLiteral("?");

// Neither unchecks both buttons, a state the layout does not start in but that setMode forces so
// the handlers can be tested without a checked mode.
enum class Mode { Addition, Multiplication, Neither };

} // namespace

// Registers Mode with the meta-type system so it can serve as a QTest data column, alone and
// inside QList<Mode>, and be read back with QFETCH.
Q_DECLARE_METATYPE(Mode)

class TestMode : public QObject {
    Q_OBJECT

    std::unique_ptr<ShownWindow> shown_;
    // Points into shown_ and is set to null in cleanup before shown_ is destroyed.
    TForm2* form_ = nullptr;
    // Ordered entries such as "R1.Click r1=0 r2=1 sign=x max=20/20", appended by the slots that
    // record connects.
    QStringList log_;
    // Filled in step with fillsAtPause_ by the onPause hook set in init: the requested pause in
    // milliseconds, next to the problem area's fill at that same moment, so each pair shows which
    // feedback was on screen during the pause.
    QList<int> pauses_;
    QList<QRgb> fillsAtPause_;

    // The radio buttons' and sliders' state as a handler left it.
    QString state() const {
        // Both maxima are printed, so a switch that updates only one slider shows up in the log.
        // The sign is printed as the label's text, so the "?" mark shows while no handler has
        // written it.
        return QString("r1=%1 r2=%2 sign=%3 max=%4/%5")
            .arg(int(form_->RadioButton1->isChecked()))
            .arg(int(form_->RadioButton2->isChecked()))
            .arg(form_->mal->text())
            .arg(form_->TrackBar1->maximum())
            .arg(form_->TrackBar2->maximum());
    }

    // Connected after the window's own handlers, so each entry shows what its handler left.
    void record() {
        TForm2& f = *form_;
        // Every test calls this after its setup, because setMode and the other helpers fire Change
        // reports of their own that would otherwise land in the log.
        connect(f.RadioButton1, &RadioButton::Click, this,
                [this] { log_ << "R1.Click " + state(); });
        connect(f.RadioButton1, &RadioButton::Change, this,
                [this] { log_ << "R1.Change " + state(); });
        connect(f.RadioButton2, &RadioButton::Click, this,
                [this] { log_ << "R2.Click " + state(); });
        connect(f.RadioButton2, &RadioButton::Change, this,
                [this] { log_ << "R2.Change " + state(); });
        // The group box's Click is logged too, so a test can prove that a click meant for a button
        // never reaches the box behind it.
        connect(f.GroupBox1, &GroupBox::Click, this, [this] { log_ << "GB.Click " + state(); });
    }

    // Relies on the buttons excluding each other: checking RadioButton1 alone leaves RadioButton2
    // unchecked, as the "r1=1 r2=0" states in the logs after an Addition start show.
    void setMode(Mode mode) {
        TForm2& f = *form_;
        if (mode == Mode::Addition) {
            f.RadioButton1->setIsChecked(true);
        } else if (mode == Mode::Multiplication) {
            f.RadioButton2->setIsChecked(true);
        } else {
            // Neither has to uncheck both buttons explicitly, because unchecking one by code does
            // not check the other.
            f.RadioButton1->setIsChecked(false);
            f.RadioButton2->setIsChecked(false);
        }
    }

    // Values written by code, labels with them, as a settings restore does.
    void setValues(int first, int second) {
        TForm2& f = *form_;
        // Tests pass values such as 10 and 7, which fit under both maxima of 20 and 100, so a mode
        // switch must leave them exactly as they are.
        f.TrackBar1->setValue(first);
        f.TrackBar2->setValue(second);
        f.Label2->setText(QString::number(first));
        f.Label4->setText(QString::number(second));
    }

    // Marks the fill and the sign so that a handler that writes them shows.
    void markProblemArea() {
        // Red and "?" are values no handler writes, so whichever of them is still present after an
        // action proves that the matching handler stayed away.
        form_->Rectangle1->setFillColor(red);
        form_->mal->setText(untouched);
    }

    // Any mode other than Addition maps to RadioButton2, so Neither would pick that button; the
    // tables pass only the two real modes here.
    RadioButton* button(Mode mode) const {
        return mode == Mode::Addition ? form_->RadioButton1 : form_->RadioButton2;
    }

    // On the indicator, where a click hits the button whatever its width.
    static QPoint indicator(RadioButton* b) {
        // initFrom copies the button's state and size into the option, so the style returns the
        // indicator's rectangle in the button's own coordinates, which is what QTest::mouseClick
        // expects.
        QStyleOptionButton option;
        option.initFrom(b);
        return b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b).center();
    }

    // Between the two buttons, where the group box shows through.
    QPoint freeArea() const {
        const QRect left = form_->RadioButton1->geometry();
        const QRect right = form_->RadioButton2->geometry();
        // The point is used as a position on GroupBox1. For example, with RadioButton1 ending at x
        // 120 and RadioButton2 starting at 180, the click lands at x 150 on RadioButton1's middle
        // row. groupBoxFreeArea confirms that no child covers it.
        return {(left.right() + right.left()) / 2, left.center().y()};
    }

    void clickOn(Mode mode) {
        QTest::mouseClick(button(mode), Qt::LeftButton, {}, indicator(button(mode)));
    }

  private slots:
    // The test object lives across all test functions, so each init builds a new window and
    // empties the lists after present(), so that only what the test itself causes is counted.
    // present() must leave the window active, or the later focus checks would fail for reasons
    // other than the handlers.
    void init() {
        shown_ = std::make_unique<ShownWindow>();
        form_ = &shown_->form;
        shown_->onPause = [this](int ms) {
            pauses_ << ms;
            fillsAtPause_ << form_->Rectangle1->fillColor();
        };
        shown_->present();
        QVERIFY(shown_->active());
        log_.clear();
        pauses_.clear();
        fillsAtPause_.clear();
    }

    // form_ is cleared first so that no pointer into the destroyed window survives into the next
    // test.
    void cleanup() {
        form_ = nullptr;
        shown_.reset();
    }

    // The untouched layout starts in multiplication with the sign "x".
    void layoutStartsInMultiplication() {
        TForm2& f = *form_;
        QVERIFY(f.RadioButton2->isChecked());
        QVERIFY(!f.RadioButton1->isChecked());
        QCOMPARE(f.mal->text(), QString("x"));
        // No handler has painted the problem area yet.
        QCOMPARE(f.Rectangle1->fillColor(), QRgb(0xFFE0E0E0));
    }

    // Each row starts in one mode and clicks one button's indicator. It then names the exact log,
    // and the sign, fill and maximum that both sliders must end with.
    void clickOnRadioButton_data() {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<Mode>("clicked");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QString>("expectedSign");
        QTest::addColumn<QRgb>("expectedFill");
        QTest::addColumn<int>("expectedMax");

        // The button being unchecked reports first; both reports see the final state.
        QTest::newRow("multiplication to addition")
            << Mode::Multiplication << Mode::Addition
            << QStringList{"R1.Click r1=0 r2=1 sign=? max=20/20",
                           "R2.Change r1=1 r2=0 sign=+ max=100/100",
                           "R1.Change r1=1 r2=0 sign=+ max=100/100"}
            << "+" << white << 100;
        // RadioButton2Click runs before the state changes and so leaves the sign alone.
        QTest::newRow("addition to multiplication")
            << Mode::Addition << Mode::Multiplication
            << QStringList{"R2.Click r1=1 r2=0 sign=? max=100/100",
                           "R1.Change r1=0 r2=1 sign=x max=20/20",
                           "R2.Change r1=0 r2=1 sign=x max=20/20"}
            << "x" << white << 20;
        // With RadioButton2 already checked, its click handler does write "x", but no Change
        // follows, so the fill keeps the red mark.
        QTest::newRow("checked Multiplikation: only its click handler")
            << Mode::Multiplication << Mode::Multiplication
            << QStringList{"R2.Click r1=0 r2=1 sign=x max=20/20"} << "x" << red << 20;
        // RadioButton1's click handler writes nothing, and without a Change neither the "?" nor
        // the red fill is replaced.
        QTest::newRow("checked Addition: nothing")
            << Mode::Addition << Mode::Addition
            << QStringList{"R1.Click r1=1 r2=0 sign=? max=100/100"} << untouched << red << 100;
    }

    // Focus is put on Button1 before the click, so the final check proves that the click itself
    // moved focus to the clicked button. The slider values 10 and 7 must survive every row.
    void clickOnRadioButton() {
        QFETCH(Mode, start);
        QFETCH(Mode, clicked);
        QFETCH(QStringList, expectedLog);
        QFETCH(QString, expectedSign);
        QFETCH(QRgb, expectedFill);
        QFETCH(int, expectedMax);
        TForm2& f = *form_;
        setMode(start);
        setValues(10, 7);
        markProblemArea();
        f.Button1->setFocus();
        record();

        clickOn(clicked);

        QCOMPARE(log_, expectedLog);
        QCOMPARE(f.mal->text(), expectedSign);
        QCOMPARE(f.Rectangle1->fillColor(), expectedFill);
        QCOMPARE(f.TrackBar1->maximum(), expectedMax);
        QCOMPARE(f.TrackBar2->maximum(), expectedMax);
        QCOMPARE(f.TrackBar1->value(), 10);
        QCOMPARE(f.TrackBar2->value(), 7);
        QCOMPARE(QApplication::focusWidget(), button(clicked));
    }

    // The option gets the text so the style's click rectangle covers both indicator and label. The
    // point 3 pixels inside the right edge must fall outside that rectangle, or the test would
    // only repeat an ordinary click. The window starts in multiplication, so this click has to
    // switch to addition without the group box seeing anything.
    void clickBesideTheTextHitsTheButton() {
        TForm2& f = *form_;
        RadioButton* b = f.RadioButton1;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect drawn = b->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, b);
        const QPoint beside(b->width() - 3, b->height() / 2);
        QVERIFY2(!drawn.contains(beside), "the button is too narrow to click beside its text");
        record();

        QTest::mouseClick(b, Qt::LeftButton, {}, beside);

        QVERIFY(f.RadioButton1->isChecked());
        QCOMPARE(f.mal->text(), QString("+"));
        QVERIFY(!log_.join(' ').contains("GB.Click"));
    }

    // Space, Return or Enter on a focused, unchecked button produce exactly the reports of a mouse
    // click. On a checked button these keys produce no report at all.
    void keysOnFocusedRadioButton_data() {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<Mode>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expectedLog");

        const QStringList toAddition{"R1.Click r1=0 r2=1 sign=? max=20/20",
                                     "R2.Change r1=1 r2=0 sign=+ max=100/100",
                                     "R1.Change r1=1 r2=0 sign=+ max=100/100"};
        const QStringList toMultiplication{"R2.Click r1=1 r2=0 sign=? max=100/100",
                                           "R1.Change r1=0 r2=1 sign=x max=20/20",
                                           "R2.Change r1=0 r2=1 sign=x max=20/20"};
        QTest::newRow("Space on unchecked")
            << Mode::Multiplication << Mode::Addition << int(Qt::Key_Space) << toAddition;
        QTest::newRow("Return on unchecked")
            << Mode::Multiplication << Mode::Addition << int(Qt::Key_Return) << toAddition;
        QTest::newRow("Enter on unchecked")
            << Mode::Addition << Mode::Multiplication << int(Qt::Key_Enter) << toMultiplication;
        QTest::newRow("Space on checked")
            << Mode::Multiplication << Mode::Multiplication << int(Qt::Key_Space) << QStringList{};
        QTest::newRow("Return on checked")
            << Mode::Addition << Mode::Addition << int(Qt::Key_Return) << QStringList{};
        // Qt's arrow keys switch to the neighbour by a click, so the handlers keep their order.
        QTest::newRow("Right on checked Addition")
            << Mode::Addition << Mode::Addition << int(Qt::Key_Right) << toMultiplication;
        QTest::newRow("Left on checked Multiplikation")
            << Mode::Multiplication << Mode::Multiplication << int(Qt::Key_Left) << toAddition;
    }

    // TabFocusReason gives the button focus as a keyboard user would. hasFocus is verified because
    // a key sent to an unfocused button would test nothing.
    void keysOnFocusedRadioButton() {
        QFETCH(Mode, start);
        QFETCH(Mode, focused);
        QFETCH(int, key);
        QFETCH(QStringList, expectedLog);
        setMode(start);
        markProblemArea();
        button(focused)->setFocus(Qt::TabFocusReason);
        QVERIFY(button(focused)->hasFocus());
        record();

        QTest::keyClick(button(focused), Qt::Key(key));

        QCOMPARE(log_, expectedLog);
    }

    // Both buttons must be tab stops of their own, and Backtab from RadioButton2 returns to
    // RadioButton1.
    void tabReachesBothRadioButtons() {
        TForm2& f = *form_;
        f.TrackBar2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.TrackBar2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.RadioButton1);
        QTest::keyClick(f.RadioButton1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.RadioButton2);
        QTest::keyClick(f.RadioButton2, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.RadioButton1);
        // Passing through is no choice.
        QVERIFY(f.RadioButton2->isChecked());
    }

    // The group box click writes the sign of the checked mode. With neither checked it writes
    // nothing, which leaves the "?" mark.
    void groupBoxFreeArea_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("expectedSign");
        QTest::newRow("addition") << Mode::Addition << "+";
        QTest::newRow("multiplication") << Mode::Multiplication << "x";
        QTest::newRow("neither") << Mode::Neither << untouched;
    }

    void groupBoxFreeArea() {
        QFETCH(Mode, mode);
        QFETCH(QString, expectedSign);
        TForm2& f = *form_;
        setMode(mode);
        setValues(10, 7);
        // The maximum is read after setMode, so with neither checked it is whatever the previous
        // mode left, and the click must not change it.
        const int maximum = f.TrackBar1->maximum();
        markProblemArea();
        record();
        const QPoint between = freeArea();
        // Guards that the point lies on the box itself and not on one of its children.
        QVERIFY(!f.GroupBox1->childAt(between));

        QTest::mouseClick(f.GroupBox1, Qt::LeftButton, {}, between);

        QCOMPARE(log_.size(), 1);
        QVERIFY(log_.first().startsWith("GB.Click"));
        QCOMPARE(f.mal->text(), expectedSign);
        QCOMPARE(f.Rectangle1->fillColor(), red);
        QCOMPARE(f.TrackBar1->maximum(), maximum);
        QCOMPARE(f.TrackBar2->maximum(), maximum);
        QCOMPARE(f.TrackBar1->value(), 10);
    }

    void groupBoxPressReleasedOutsideIsNoClick() {
        record();
        // Pressed in the free area and released 20 pixels above the box: a press released outside
        // the box is no click, so nothing may be reported.
        QTest::mousePress(form_->GroupBox1, Qt::LeftButton, {}, freeArea());
        QTest::mouseRelease(form_->GroupBox1, Qt::LeftButton, {}, QPoint(freeArea().x(), -20));
        QVERIFY(log_.isEmpty());
    }

    void valuesAcrossSwitches_data() {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QList<Mode>>("clicks");
        QTest::addColumn<int>("expectedFirst");
        QTest::addColumn<int>("expectedSecond");
        QTest::addColumn<int>("expectedMax");

        // Switching to multiplication clamps 50 to the new maximum of 20, while 7 stays.
        QTest::newRow("50 and 7 to multiplication")
            << Mode::Addition << 50 << 7 << QList<Mode>{Mode::Multiplication} << 20 << 7 << 20;
        QTest::newRow("both at 20 to addition")
            << Mode::Multiplication << 20 << 20 << QList<Mode>{Mode::Addition} << 20 << 20 << 100;
        // 80 is clamped to 20 on the way to multiplication and stays 20 on the way back: the
        // maximum rises to 100 again, but the old value is not restored.
        QTest::newRow("80 there and back")
            << Mode::Addition << 80 << 10 << QList<Mode>{Mode::Multiplication, Mode::Addition} << 20
            << 10 << 100;
        QTest::newRow("second slider at 100 there and back")
            << Mode::Addition << 3 << 100 << QList<Mode>{Mode::Multiplication, Mode::Addition} << 3
            << 20 << 100;
    }

    // The labels must follow the clamped values, and the minimum and the step must stay 1 across
    // every switch.
    void valuesAcrossSwitches() {
        QFETCH(Mode, start);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QList<Mode>, clicks);
        QFETCH(int, expectedFirst);
        QFETCH(int, expectedSecond);
        QFETCH(int, expectedMax);
        TForm2& f = *form_;
        setMode(start);
        setValues(first, second);

        for (Mode m : clicks) {
            clickOn(m);
        }

        QCOMPARE(f.TrackBar1->value(), expectedFirst);
        QCOMPARE(f.TrackBar2->value(), expectedSecond);
        QCOMPARE(f.Label2->text(), QString::number(expectedFirst));
        QCOMPARE(f.Label4->text(), QString::number(expectedSecond));
        QCOMPARE(f.TrackBar1->maximum(), expectedMax);
        QCOMPARE(f.TrackBar2->maximum(), expectedMax);
        QCOMPARE(f.TrackBar1->minimum(), 1);
        QCOMPARE(f.TrackBar1->singleStep(), 1);
    }

    // Unchecking RadioButton2 from code reports only its own Change. RadioButton1 stays unchecked
    // and silent, and the handler leaves the sign and the maxima as they were. Unchecking an
    // already unchecked button reports nothing.
    void uncheckingByCodeReportsOnlyThatButton() {
        record();
        form_->RadioButton2->setIsChecked(false);
        QCOMPARE(log_, QStringList{"R2.Change r1=0 r2=0 sign=x max=20/20"});
        log_.clear();
        form_->RadioButton2->setIsChecked(false);
        QVERIFY(log_.isEmpty());
    }

    // Calls the handler directly with neither button checked. It still paints white, but it writes
    // no sign, keeps the maximum of 20 from the layout's multiplication and leaves both labels
    // alone.
    void neitherCheckedOnlyPaintsWhite() {
        TForm2& f = *form_;
        setMode(Mode::Neither);
        setValues(12, 5);
        markProblemArea();

        f.RadioButton1Change();

        QCOMPARE(f.Rectangle1->fillColor(), white);
        QCOMPARE(f.mal->text(), untouched);
        QCOMPARE(f.TrackBar1->maximum(), 20);
        QCOMPARE(f.Label2->text(), QString("12"));
        QCOMPARE(f.Label4->text(), QString("5"));
    }

    // From neither checked, only the clicked button changes state, so a single Change follows its
    // Click.
    void neitherCheckedThenClick_data() {
        QTest::addColumn<Mode>("clicked");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QString>("expectedSign");
        QTest::addColumn<int>("expectedMax");
        QTest::newRow("Addition") << Mode::Addition
                                  << QStringList{"R1.Click r1=0 r2=0 sign=? max=20/20",
                                                 "R1.Change r1=1 r2=0 sign=+ max=100/100"}
                                  << "+" << 100;
        QTest::newRow("Multiplikation") << Mode::Multiplication
                                        << QStringList{"R2.Click r1=0 r2=0 sign=? max=20/20",
                                                       "R2.Change r1=0 r2=1 sign=x max=20/20"}
                                        << "x" << 20;
    }

    void neitherCheckedThenClick() {
        QFETCH(Mode, clicked);
        QFETCH(QStringList, expectedLog);
        QFETCH(QString, expectedSign);
        QFETCH(int, expectedMax);
        TForm2& f = *form_;
        setMode(Mode::Neither);
        markProblemArea();
        record();

        clickOn(clicked);

        QVERIFY(button(clicked)->isChecked());
        QCOMPARE(log_, expectedLog);
        QCOMPARE(f.mal->text(), expectedSign);
        QCOMPARE(f.Rectangle1->fillColor(), white);
        QCOMPARE(f.TrackBar2->maximum(), expectedMax);
    }

    // 3 and 4: a sum of 7 and a product of 12, so "12" is wrong as one and right as the other.
    void switchDuringAttempt_data() {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<Mode>("clicked");
        QTest::addColumn<QString>("expectedSign");
        QTest::addColumn<int>("expectedPause");
        QTest::addColumn<QRgb>("expectedFeedback");
        QTest::addColumn<int>("expectedRight");
        QTest::newRow("to addition: 12 is wrong")
            << Mode::Multiplication << Mode::Addition << "+" << 1000 << red << 0;
        QTest::newRow("to multiplication: 12 is right")
            << Mode::Addition << Mode::Multiplication << "x" << 100 << lime << 1;
    }

    // Button1 starts an attempt and hands focus to Edit1. The operands are then set to 3 and 4
    // through TForm2Access while the shown factors keep their text, so the test can prove the
    // switch does not redraw them. After the digit 1 no pause has happened yet.
    void switchDuringAttempt() {
        QFETCH(Mode, start);
        QFETCH(Mode, clicked);
        QFETCH(QString, expectedSign);
        QFETCH(int, expectedPause);
        QFETCH(QRgb, expectedFeedback);
        QFETCH(int, expectedRight);
        TForm2& f = *form_;
        setMode(start);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f.Edit1);
        TForm2Access::mal1(f) = 3;
        TForm2Access::mal2(f) = 4;
        const QString shownFirst = f.multi1->text();
        const QString shownSecond = f.multi2->text();
        QTest::keyClick(f.Edit1, Qt::Key_1);
        QVERIFY(pauses_.isEmpty());

        // The mode switches while the answer is half typed.
        clickOn(clicked);

        QCOMPARE(f.mal->text(), expectedSign);
        QCOMPARE(f.Edit1->text(), QString("1"));
        QCOMPARE(f.multi1->text(), shownFirst);
        QCOMPARE(f.multi2->text(), shownSecond);
        // The attempt goes on: Timer1 must still be running after the switch.
        QVERIFY(f.Timer1->isActive());
        QCOMPARE(QApplication::focusWidget(), button(clicked));
        // Digits typed now go to the radio button, not into the answer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
        QCOMPARE(f.Edit1->text(), QString("1"));

        // Focus goes back to Edit1, and end(false) puts the cursor after the "1" without selecting
        // it, so the next digit makes "12" instead of replacing it.
        f.Edit1->setFocus(Qt::TabFocusReason);
        f.Edit1->end(false);
        QTest::keyClick(f.Edit1, Qt::Key_2);

        // The completed "12" is judged by the mode chosen mid-attempt. As a sum of 3 and 4 it is
        // wrong, giving one pause of 1000 ms shown in red and no right answer. As a product it is
        // right, giving 100 ms in lime and richtig1 at 1.
        QCOMPARE(pauses_, QList<int>{expectedPause});
        QCOMPARE(fillsAtPause_, QList<QRgb>{expectedFeedback});
        QCOMPARE(TForm2Access::richtig1(f), expectedRight);
    }
};

// Provides main, which creates the application the widgets need and runs every private slot, with
// init and cleanup around each one.
QTEST_MAIN(TestMode)
#include "test_mode.moc"
