#include "app/slider_link.h"
#include "app/tform2.h"
#include "app/widgets.h"
#include "tests/form_access.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Where the slider would draw its thumb for the given value.
QRect thumbAt(const QSlider* s, int value) {
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_None;
    o.activeSubControls = QStyle::SC_None;
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.tickPosition = s->tickPosition();
    o.tickInterval = s->tickInterval();
    o.upsideDown = s->invertedAppearance() != (o.direction == Qt::RightToLeft);
    o.sliderPosition = value;
    o.sliderValue = value;
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.state |= QStyle::State_Horizontal;
    return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s);
}

} // namespace

class TestSliders : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm2> form_;

    TrackBar* slider(const QString& name) const {
        return name == "TrackBar1" ? form_->TrackBar1 : form_->TrackBar2;
    }
    QLabel* label(const QString& name) const {
        return name == "TrackBar1" ? form_->Label2 : form_->Label4;
    }

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        form_ = std::make_unique<TForm2>();
        TForm2Access::IniDateiName(*form_) = dir_.filePath("Rechenfest.ini");
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        form_.reset();
        QLocale::setDefault(QLocale::c());
    }

    void dragFollowsEveryValue() {
        TrackBar* s = form_->TrackBar1;
        QLabel* l = form_->Label2;
        QCOMPARE(s->value(), 10);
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
        QSignalSpy changes(s, &QSlider::valueChanged);
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumbAt(s, 15).center());

        QCOMPARE(changes.count(), 0);
        QCOMPARE(l->text(), QString("15"));
    }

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

        QTest::mousePress(s, Qt::LeftButton, {}, point);
        QCOMPARE(s->value(), 10);
        QCOMPARE(label(name)->text(), QString("10"));

        QTest::mouseRelease(s, Qt::LeftButton, {}, point);
        QCOMPARE(s->value(), target);
        QCOMPARE(label(name)->text(), QString::number(target));
    }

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
        s->setValue(start);
        label(name)->setText(QString::number(start));
        s->setFocus(Qt::TabFocusReason);
        QVERIFY(s->hasFocus());

        QTest::keyClick(s, Qt::Key(key));

        QCOMPARE(label(name)->text(), expected);
        QCOMPARE(QString::number(s->value()), expected);
    }

    void changesByCodeAreNotShown() {
        TForm2& f = *form_;
        f.TrackBar1->setValue(17);
        QCOMPARE(f.Label2->text(), QString("10"));
        f.TrackBar2->setMaximum(5);
        QCOMPARE(f.TrackBar2->value(), 5);
        QCOMPARE(f.Label4->text(), QString("10"));
        // Nor does a label reach back into its slider.
        f.Label2->setText("3");
        QCOMPARE(f.TrackBar1->value(), 17);
        // The link still follows the user afterwards.
        f.TrackBar1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.TrackBar1, Qt::Key_Left);
        QCOMPARE(f.Label2->text(), QString("16"));
    }

    void labelShowsPlainDigitsInAnyLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TrackBar s;
        s.setRange(1, 5000);
        QLabel l("10");
        SliderLink link(&s, &l, nullptr);

        QTest::keyClick(&s, Qt::Key_End);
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
        SliderLink link(&s, &l, nullptr);
        QCOMPARE(s.value(), 7);
        l.setText("12");
        QCOMPARE(s.value(), 7);
    }
};

QTEST_MAIN(TestSliders)
#include "test_sliders.moc"
