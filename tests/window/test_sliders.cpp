/*
 * Drives the form's two TrackBar sliders by mouse, keys and wheel through QTest, and checks that
 * each linked QLabel shows the value the user picks while changes made by code stay unshown. init
 * builds a fresh TForm2 for every test and data row, points its ini file into a temporary
 * directory, shows it and waits until it is active so focus and key events arrive. cleanup
 * destroys the form and resets the default locale. thumbAt asks the current style where the handle
 * sits, so mouse points follow the style's geometry. Two tests build a standalone TrackBar with a
 * SliderLink to check digit formatting and the one-time pull of the label's value.
 */
#include "form_access.h"
#include "window/slider_link.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Where the slider would draw its thumb for the given value.
QRect thumbAt(const QSlider* s, int value) {
    // The option is filled by hand with the requested value instead of the slider's current one,
    // so the style reports where the handle would be rather than where it is now.
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_None;
    o.activeSubControls = QStyle::SC_None;
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.tickPosition = s->tickPosition();
    o.tickInterval = s->tickInterval();
    // Inverted appearance and right-to-left layout each mirror the slider, so when both hold they
    // cancel out, hence the inequality.
    o.upsideDown = s->invertedAppearance() != (o.direction == Qt::RightToLeft);
    o.sliderPosition = value;
    o.sliderValue = value;
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.state |= QStyle::State_Horizontal;
    // Passing the widget gives a rectangle in the slider's own coordinates, which the QTest mouse
    // calls take directly.
    return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s);
}

} // namespace

class TestSliders : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm2> form_;

    // Any name other than "TrackBar1" selects TrackBar2, so data rows must spell the first slider
    // exactly.
    TrackBar* slider(const QString& name) const {
        return name == "TrackBar1" ? form_->TrackBar1 : form_->TrackBar2;
    }
    // Pairs each slider with its label in the same way: TrackBar1 with Label2, anything else with
    // Label4.
    QLabel* label(const QString& name) const {
        return name == "TrackBar1" ? form_->Label2 : form_->Label4;
    }

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        form_ = std::make_unique<TForm2>();
        // Keeps whatever the form does with its settings file inside the temporary directory
        // rather than beside the application.
        TForm2Access::IniDateiName(*form_) = dir_.filePath("Rechenfest.ini");
        form_->show();
        // Key clicks and focus changes only reach an exposed, active window, so both waits come
        // before any input.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        form_.reset();
        // labelShowsPlainDigitsInAnyLocale sets a German default, and resetting it here still
        // holds for later tests when that test fails partway.
        QLocale::setDefault(QLocale::c());
    }

    void dragFollowsEveryValue() {
        TrackBar* s = form_->TrackBar1;
        QLabel* l = form_->Label2;
        QCOMPARE(s->value(), 10);
        // At least 4 pixels between neighbouring values keeps the halfway point apart from both
        // ends; with a 6-pixel step the midpoint lies 3 pixels from each.
        QVERIFY(thumbAt(s, 11).center().x() - thumbAt(s, 10).center().x() >= 4);

        QTest::mousePress(s, Qt::LeftButton, {}, thumbAt(s, 10).center());
        QCOMPARE(l->text(), QString("10"));
        for (int v = 11; v <= 15; ++v) {
            const QPoint before = thumbAt(s, v - 1).center();
            const QPoint at = thumbAt(s, v).center();
            // Halfway the label shows whichever whole value the thumb has snapped to.
            QTest::mouseMove(s, (before + at) / 2);
            QCOMPARE(l->text(), QString::number(s->value()));
            QTest::mouseMove(s, at);
            QCOMPARE(s->value(), v);
            QCOMPARE(l->text(), QString::number(v));
        }
        // The spy starts after the drag, so it only counts what the release emits; releasing where
        // the thumb already is must not move the value again.
        QSignalSpy changes(s, &QSlider::valueChanged);
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumbAt(s, 15).center());

        QCOMPARE(changes.count(), 0);
        QCOMPARE(l->text(), QString("15"));
    }

    // Each target's thumb centre lies outside the thumb at 10, so the press lands on the track;
    // the last row reaches TrackBar2's maximum of 20.
    void trackClickJumpsOnRelease_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("target");
        QTest::newRow("left of the thumb") << "TrackBar1" << 4;
        QTest::newRow("right of the thumb") << "TrackBar1" << 17;
        QTest::newRow("at the maximum") << "TrackBar2" << 20;
    }

    void trackClickJumpsOnRelease() {
        QFETCH(QString, name);
        QFETCH(int, target);
        TrackBar* s = slider(name);
        const QPoint point = thumbAt(s, target).center();
        QVERIFY(!thumbAt(s, 10).contains(point));

        // The press alone leaves value and label at 10; only the release moves straight to the
        // clicked value, in one jump rather than by steps.
        QTest::mousePress(s, Qt::LeftButton, {}, point);
        QCOMPARE(s->value(), 10);
        QCOMPARE(label(name)->text(), QString("10"));

        QTest::mouseRelease(s, Qt::LeftButton, {}, point);
        QCOMPARE(s->value(), target);
        QCOMPARE(label(name)->text(), QString::number(target));
    }

    // On these sliders Up and Left lower the value, Down and Right raise it, Home and End go to 1
    // and 20, and keys at an end leave the value there.
    void keys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Left") << "TrackBar2" << 10 << int(Qt::Key_Left) << "9";
        QTest::newRow("Up") << "TrackBar2" << 10 << int(Qt::Key_Up) << "9";
        QTest::newRow("Right") << "TrackBar2" << 10 << int(Qt::Key_Right) << "11";
        QTest::newRow("Down") << "TrackBar2" << 10 << int(Qt::Key_Down) << "11";
        QTest::newRow("Home") << "TrackBar2" << 10 << int(Qt::Key_Home) << "1";
        QTest::newRow("End") << "TrackBar2" << 10 << int(Qt::Key_End) << "20";
        QTest::newRow("Up at 1") << "TrackBar2" << 1 << int(Qt::Key_Up) << "1";
        QTest::newRow("Left at 1") << "TrackBar2" << 1 << int(Qt::Key_Left) << "1";
        QTest::newRow("Down at 20") << "TrackBar2" << 20 << int(Qt::Key_Down) << "20";
        QTest::newRow("Right at 20") << "TrackBar2" << 20 << int(Qt::Key_Right) << "20";
        QTest::newRow("first slider Up") << "TrackBar1" << 10 << int(Qt::Key_Up) << "9";
        QTest::newRow("first slider Down") << "TrackBar1" << 10 << int(Qt::Key_Down) << "11";
    }

    void keys() {
        QFETCH(QString, name);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        TrackBar* s = slider(name);
        // Setting the value by code does not update the label, so the label is set by hand to
        // match the start.
        s->setValue(start);
        label(name)->setText(QString::number(start));
        s->setFocus(Qt::TabFocusReason);
        QVERIFY(s->hasFocus());

        QTest::keyClick(s, Qt::Key(key));

        QCOMPARE(label(name)->text(), expected);
        QCOMPARE(QString::number(s->value()), expected);
    }

    // Page keys and the wheel go the way Up and Down go, by their own step sizes.
    void pageKeysAndWheel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("input"); // a key, or the wheel turned by an angle
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");

        // Key rows fill the wheel columns with a null angle, and wheel rows below put 0 in the key
        // column.
        const auto key = [](const char* row, const char* name, int pageStep, int start, int key,
                            int expected) {
            QTest::newRow(row) << name << pageStep << start << "key" << key << QPoint()
                               << int(Qt::NoModifier) << expected;
        };
        const auto wheel = [](const char* row, const char* name, int pageStep, int start,
                              QPoint angle, int modifiers, int expected) {
            QTest::newRow(row) << name << pageStep << start << "wheel" << 0 << angle << modifiers
                               << expected;
        };
        // 120 eighths of a degree is one notch of a standard wheel; a positive y means turned away
        // from the user.
        const QPoint up(0, 120);
        const QPoint down(0, -120);
        constexpr int none = Qt::NoModifier;

        key("Page Up", "TrackBar2", 1, 10, Qt::Key_PageUp, 9);
        key("Page Down", "TrackBar2", 1, 10, Qt::Key_PageDown, 11);
        key("Page Up at 1", "TrackBar2", 1, 1, Qt::Key_PageUp, 1);
        key("Page Down at 20", "TrackBar2", 1, 20, Qt::Key_PageDown, 20);
        key("first slider Page Up", "TrackBar1", 1, 10, Qt::Key_PageUp, 9);
        key("Page Up by a page of 5", "TrackBar1", 5, 10, Qt::Key_PageUp, 5);
        key("Page Down by a page of 5", "TrackBar1", 5, 10, Qt::Key_PageDown, 15);
        // 3 minus a page of 5 would be -2, so the value clamps to the minimum of 1.
        key("Page Up by a page of 5 near 1", "TrackBar1", 5, 3, Qt::Key_PageUp, 1);

        wheel("wheel up", "TrackBar2", 1, 10, up, none, 9);
        wheel("wheel down", "TrackBar2", 1, 10, down, none, 11);
        wheel("wheel up at 1", "TrackBar2", 1, 1, up, none, 1);
        wheel("wheel down at 20", "TrackBar2", 1, 20, down, none, 20);
        wheel("first slider wheel up", "TrackBar1", 1, 10, up, none, 9);
        // Two notches give six lines, held to the page of 1, so the value still moves by only one.
        wheel("wheel up two notches at once", "TrackBar2", 1, 10, 2 * up, none, 9);
        wheel("wheel up with Ctrl", "TrackBar2", 1, 10, up, Qt::ControlModifier, 9);
        // The wheel's usual three lines, held to one page at most, or a page with Ctrl or Shift.
        wheel("wheel up, page of 5", "TrackBar1", 5, 10, up, none, 7);
        wheel("wheel down, page of 5", "TrackBar1", 5, 10, down, none, 13);
        // Six lines are more than the page of 5, so the move is cut to 5 and 10 becomes 5; one
        // notch moves three lines, so 10 becomes 7.
        wheel("wheel up two notches, page of 5", "TrackBar1", 5, 10, 2 * up, none, 5);
        wheel("wheel up with Ctrl, page of 5", "TrackBar1", 5, 10, up, Qt::ControlModifier, 5);
        wheel("wheel down with Shift, page of 5", "TrackBar1", 5, 10, down, Qt::ShiftModifier, 15);
        // Tilted sideways the wheel goes as Left and Right do.
        wheel("wheel tilted left", "TrackBar2", 1, 10, QPoint(120, 0), none, 9);
        wheel("wheel tilted right", "TrackBar2", 1, 10, QPoint(-120, 0), none, 11);
    }

    void pageKeysAndWheel() {
        QFETCH(QString, name);
        QFETCH(int, pageStep);
        QFETCH(int, start);
        QFETCH(QString, input);
        QFETCH(int, key);
        QFETCH(QPoint, angle);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        // The expected wheel rows assume three lines per notch, so a different desktop setting
        // fails here instead of in the comparisons below.
        QCOMPARE(QApplication::wheelScrollLines(), 3);
        TrackBar* s = slider(name);
        s->setPageStep(pageStep);
        s->setValue(start);
        label(name)->setText(QString::number(start));
        s->setFocus(Qt::TabFocusReason);
        QVERIFY(s->hasFocus());
        // A change the user makes must emit userValueChanged exactly once; an input that stays
        // clamped at an end must emit nothing.
        QSignalSpy userChanges(s, &TrackBar::userValueChanged);

        if (input == "key") {
            QTest::keyClick(s, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        } else {
            const QPointF at = s->rect().center();
            // The event goes straight to the slider at its centre, with no pixel delta and no
            // scroll phase, so only the angle and the modifiers decide the step.
            QWheelEvent event(at, s->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                              Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
            QApplication::sendEvent(s, &event);
        }

        QCOMPARE(s->value(), expected);
        QCOMPARE(label(name)->text(), QString::number(expected));
        QCOMPARE(userChanges.count(), expected == start ? 0 : 1);
    }

    void changesByCodeAreNotShown() {
        TForm2& f = *form_;
        f.TrackBar1->setValue(17);
        QCOMPARE(f.Label2->text(), QString("10"));
        // Lowering the maximum clamps the value to 5, but the label keeps showing 10.
        f.TrackBar2->setMaximum(5);
        QCOMPARE(f.TrackBar2->value(), 5);
        QCOMPARE(f.Label4->text(), QString("10"));
        // Nor does a label reach back into its slider.
        f.Label2->setText("3");
        QCOMPARE(f.TrackBar1->value(), 17);
        // The link still follows the user afterwards.
        f.TrackBar1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.TrackBar1, Qt::Key_Left);
        // The label shows 16, one below the slider's 17, not one below the "3" written into the
        // label, so the link works from the slider's value.
        QCOMPARE(f.Label2->text(), QString("16"));
    }

    void labelShowsPlainDigitsInAnyLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TrackBar s;
        s.setRange(1, 5000);
        QLabel l("10");
        SliderLink link(&s, &l, nullptr);

        QTest::keyClick(&s, Qt::Key_End);
        // Plain "5000", with no German group separator.
        QCOMPARE(l.text(), QString("5000"));
        // In the window too, where addition reaches 100.
        form_->RadioButton1->setIsChecked(true);
        form_->TrackBar1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form_->TrackBar1, Qt::Key_End);
        QCOMPARE(form_->Label2->text(), QString("100"));
    }

    void linkTakesTheLabelsValueOnce() {
        TrackBar s;
        s.setRange(1, 20);
        s.setValue(10);
        QLabel l("7");
        // Building the link copies the label's 7 into the slider; later label text is ignored.
        SliderLink link(&s, &l, nullptr);
        QCOMPARE(s.value(), 7);
        l.setText("12");
        QCOMPARE(s.value(), 7);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each test and each data row.
QTEST_MAIN(TestSliders)
#include "test_sliders.moc"
