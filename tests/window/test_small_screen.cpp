// The window on a laptop screen lower than the window: it must open small enough to be used.
#include "window/tform2.h"

#include <QFontMetrics>
#include <QScreen>
#include <QTest>

class TestSmallScreen : public QObject {
    Q_OBJECT

  private slots:
    void opensLowEnoughAndOnlyTheAnswerRowShrinks();
    void shrinkingKeepsTheAnswerFieldInView_data();
    void shrinkingKeepsTheAnswerFieldInView();
};

void TestSmallScreen::opensLowEnoughAndOnlyTheAnswerRowShrinks() {
    TForm2 form;
    form.setPause([](int) {});
    form.setPendingEvents([] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QRect available = form.screen()->availableGeometry();
    QVERIFY2(available.height() < 883, "the test needs a screen lower than the window");
    QCOMPARE(form.width(), 601);
    QVERIFY2(form.frameGeometry().height() <= available.height(),
             qPrintable(QString("window %1 high on a screen of %2")
                            .arg(form.frameGeometry().height())
                            .arg(available.height())));

    const int lost = 883 - form.height();
    QCOMPARE(form.Panel1->height(), 367 - lost);
    QVERIFY(form.Panel1->height() > 0);
    // Every other row keeps its height, and the bottom rows still end at the window's bottom.
    QCOMPARE(form.Panel2->height(), 73);
    QCOMPARE(form.Countdown->height(), 39);
    QCOMPARE(form.Panel3->height(), 63);
    QCOMPARE(form.Button1->height(), 105);
    QCOMPARE(form.GroupBox1->height(), 70);
    QCOMPARE(form.Panel4->height(), 53);
    QCOMPARE(form.Panel5->height(), 53);
    QCOMPARE(form.Panel5->geometry().bottom() + 1, form.height());
    QCOMPARE(form.Edit1->height(), form.Panel1->height());
}

void TestSmallScreen::shrinkingKeepsTheAnswerFieldInView_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as small as can be") << QSize(1, 1);
    QTest::newRow("narrower than the field") << QSize(100, 883);
    QTest::newRow("lower than the other rows") << QSize(601, 300);
    QTest::newRow("a little lower than the rows and the field") << QSize(601, 540);
}

// Dragging the window's edges, as a learner may, must not squeeze the answer field away.
void TestSmallScreen::shrinkingKeepsTheAnswerFieldInView() {
    QFETCH(QSize, size);
    TForm2 form;
    form.setPause([](int) {});
    form.setPendingEvents([] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    form.resize(size);
    const QRect field(form.Edit1->mapTo(&form, QPoint(0, 0)), form.Edit1->size());
    QVERIFY2(form.rect().contains(field),
             qPrintable(QString("field at %1,%2 %3x%4 in a window of %5x%6")
                            .arg(field.x())
                            .arg(field.y())
                            .arg(field.width())
                            .arg(field.height())
                            .arg(form.width())
                            .arg(form.height())));
    QVERIFY2(field.height() >= QFontMetrics(form.Edit1->font()).height(),
             qPrintable(QString("field %1 high").arg(field.height())));
    // Between the problem above and the start button below, overlapping neither.
    QVERIFY(field.top() >= form.Panel3->geometry().bottom() + 1);
    QVERIFY(field.bottom() < form.Button1->geometry().top());
}

QTEST_MAIN(TestSmallScreen)
#include "test_small_screen.moc"
