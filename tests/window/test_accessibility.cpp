// What a screen reader hears: every control that takes the focus or shows a result has a German
// name, and the live content (the problem, the scores) is part of it.
#include "form_access.h"

#include <QAccessible>
#include <QTest>

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void namesAreGerman_data();
    void namesAreGerman();
    void problemIsReadAsWords();
    void resultLabelsReadTheirValue();
    void slidersReportTheirValue();
};

namespace {

QString nameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

QString descriptionOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Description) : QString();
}

} // namespace

void TestAccessibility::namesAreGerman_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");
    QTest::newRow("answer field") << "Edit1"
                                  << "Antwort" << true;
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
                          << "Bester Versuch: Bester Versuch" << false;
    QTest::newRow("right answers") << "richtig"
                                   << "Richtige Antworten: Richtig im aktuellen" << false;
    QTest::newRow("average") << "durch"
                             << "Durchschnitt: Durchschnitt der Ergebnisse" << false;
    QTest::newRow("solution") << "Label1"
                              << "Lösung" << true;
    QTest::newRow("first value") << "Label2"
                                 << "Größte erste Zahl: 10" << false;
    QTest::newRow("second value") << "Label4"
                                  << "Größte zweite Zahl: 10" << false;
    QTest::newRow("problem") << "Rectangle1"
                             << "1 mal 1" << true;
}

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

void TestAccessibility::resultLabelsReadTheirValue() {
    TForm2 form;
    form.setPause([](int) {});
    form.setPlaySound([](const QString&) {});
    form.Button1->click();
    form.Timer1Timer();
    QCOMPARE(nameOf(form.Countdown), QString("Restzeit: 59 s"));
    const int result = TForm2Access::mal1(form) * TForm2Access::mal2(form);
    QTest::keyClicks(form.Edit1, QString::number(result));
    QCOMPARE(nameOf(form.richtig), QString("Richtige Antworten: Richtig: 1"));
}

void TestAccessibility::slidersReportTheirValue() {
    TForm2 form;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form.TrackBar1);
    QVERIFY(a && a->valueInterface());
    QCOMPARE(a->valueInterface()->currentValue().toInt(), 10);
    QCOMPARE(a->valueInterface()->maximumValue().toInt(), 20);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
