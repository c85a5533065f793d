// The window on a laptop screen lower than the window: it must open small enough to be used.
#include "window/tform2.h"

#include <QScreen>
#include <QTest>

class TestSmallScreen : public QObject {
    Q_OBJECT

  private slots:
    void opensLowEnoughAndOnlyTheAnswerRowShrinks();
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

QTEST_MAIN(TestSmallScreen)
#include "test_small_screen.moc"
