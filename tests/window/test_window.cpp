// The window object: its state after creation, keyboard focus, the mouse-proof answer field and
// its context menu.
#include "form_access.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Replaces the form's pause, pending-events and sound hooks with lambdas that do nothing, then
// shows it; a failed activation only warns, so tests that depend on activation assert it
// themselves.
std::unique_ptr<TForm2> activeForm() {
    auto form = std::make_unique<TForm2>();
    form->setPause([](int) {});
    form->setPendingEvents([] {});
    form->setPlaySound([](const QString&) {});
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) {
        qWarning("window not active");
    }
    return form;
}

// The answer field's context menu, opened from the keyboard as the Menu key does.
QMenu* openAnswerMenu(TForm2& form) {
    // Focus first, as it would be when the Menu key is pressed; the menu is then found as the
    // active popup, so the result is null if none opened.
    form.Edit1->setFocus(Qt::TabFocusReason);
    const QPoint at = form.Edit1->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, form.Edit1->mapToGlobal(at));
    QApplication::sendEvent(form.Edit1, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Empty when no widget has focus, which lets QCOMPARE print a readable name.
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Counts the mouse presses its watched object receives; returning false passes every event on to
// the object unchanged.
class PressCounter : public QObject {
  public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        return false;
    }
};

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

  private slots:
    void fieldsAfterFormCreate();
    void formCreateResetsOnlyTheScores();
    void componentsBeforeTheWindowIsShown();
    void noControlFocusedWhenShown();
    void tabOrder_data();
    void tabOrder();
    void clickDoesNotReachTheAnswerField();
    void answerMenuTakesTheDesktopsDirection_data();
    void answerMenuTakesTheDesktopsDirection();
    void answerMenuClosesWhenTheAttemptEnds();
};

void TestWindow::fieldsAfterFormCreate() {
    TForm2 form;
    // TForm2Access reaches the form's non-public fields, both for reading and, in other tests, for
    // assignment.
    QCOMPARE(TForm2Access::Sekunden(form), 0.0);
    QCOMPARE(TForm2Access::richtig1(form), 0);
    QCOMPARE(TForm2Access::spitze(form), 0);
    QCOMPARE(TForm2Access::Versuche(form), 0);
    QCOMPARE(TForm2Access::durchschnitt(form), 0);
    // The operands of the "1 x 1" that the problem area shows before the first draw.
    QCOMPARE(TForm2Access::mal1(form), 1);
    QCOMPARE(TForm2Access::mal2(form), 1);

    // Home is the application directory in native separators with a trailing separator, so file
    // names are appended to it directly.
    const QString home = TForm2Access::Home(form);
    QCOMPARE(home,
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator());
    QVERIFY(QDir::isAbsolutePath(home));
    QCOMPARE(TForm2Access::Soundname(form), home + "yippee.mp3");
    QCOMPARE(QString(TForm2Access::IniDateiName(form)), home + "Rechenfest.ini");
}

void TestWindow::formCreateResetsOnlyTheScores() {
    TForm2 form;
    TForm2Access::spitze(form) = 7;
    TForm2Access::Versuche(form) = 3;
    TForm2Access::durchschnitt(form) = 19;
    TForm2Access::Sekunden(form) = 12.0;
    TForm2Access::mal1(form) = 4;
    TForm2Access::mal2(form) = 5;
    TForm2Access::richtig1(form) = 6;
    form.Label1->setText("42");

    // Calling FormCreate again zeroes only spitze, Versuche and durchschnitt; the other fields and
    // Label1 keep the values set above.
    form.FormCreate();
    QCOMPARE(TForm2Access::spitze(form), 0);
    QCOMPARE(TForm2Access::Versuche(form), 0);
    QCOMPARE(TForm2Access::durchschnitt(form), 0);
    QCOMPARE(TForm2Access::Sekunden(form), 12.0);
    QCOMPARE(TForm2Access::mal1(form), 4);
    QCOMPARE(TForm2Access::mal2(form), 5);
    QCOMPARE(TForm2Access::richtig1(form), 6);
    QCOMPARE(form.Label1->text(), QString("42"));
}

void TestWindow::componentsBeforeTheWindowIsShown() {
    TForm2 form;
    QVERIFY(!form.Timer1->isActive());
    // The timer ticks once a second but stays stopped until something starts it.
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Edit1->isEnabled());
    QVERIFY(form.Edit1->text().isEmpty());
    QCOMPARE(form.Button1->text(), QString("DRÜCK MICH WENN DU BEREIT BIST"));
    QVERIFY(form.RadioButton2->isChecked());
    QVERIFY(!form.RadioButton1->isChecked());
    for (TrackBar* slider : {form.TrackBar1, form.TrackBar2}) {
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 20);
        QCOMPARE(slider->value(), 10);
    }
    QCOMPARE(form.Label2->text(), QString("10"));
    QCOMPARE(form.Label4->text(), QString("10"));
    QCOMPARE(form.Rectangle1->fillColor(), QRgb(0xFFE0E0E0));
    QCOMPARE(form.multi1->text(), QString("1"));
    QCOMPARE(form.mal->text(), QString("x"));
    QCOMPARE(form.multi2->text(), QString("1"));
}

void TestWindow::noControlFocusedWhenShown() {
    auto form = activeForm();
    QVERIFY(QApplication::activeWindow() == form.get());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == nullptr || focus == form.get(), qPrintable(focusName()));

    // The key goes to the window handle, so Qt's own focus chain handles Tab as it would for a
    // real key press.
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    QCOMPARE(focusName(), QString("Button1"));
}

void TestWindow::tabOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("answerEnabled");
    QTest::addColumn<QString>("to");

    auto row = [](const char* tag, const char* from, int key, bool shift, bool enabled,
                  const char* to) {
        QTest::newRow(tag) << QString(from) << key << shift << enabled << QString(to);
    };
    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    row("Button1 > TrackBar1", "Button1", tab, false, true, "TrackBar1");
    row("TrackBar1 > TrackBar2", "TrackBar1", tab, false, true, "TrackBar2");
    row("TrackBar2 > RadioButton1", "TrackBar2", tab, false, true, "RadioButton1");
    // Qt alone would skip the unchecked button of the pair.
    row("RadioButton1 > RadioButton2", "RadioButton1", tab, false, true, "RadioButton2");
    row("RadioButton2 > Edit1", "RadioButton2", tab, false, true, "Edit1");
    row("Edit1 > wraps to Button1", "Edit1", tab, false, true, "Button1");
    row("Button1 < wraps to Edit1", "Button1", tab, true, true, "Edit1");
    // A real Shift+Tab arrives as Backtab with Shift held, which this row reproduces.
    row("Edit1 < RadioButton2 (Backtab)", "Edit1", backtab, true, true, "RadioButton2");
    row("RadioButton2 < RadioButton1", "RadioButton2", tab, true, true, "RadioButton1");
    row("RadioButton1 < TrackBar2", "RadioButton1", tab, true, true, "TrackBar2");
    row("TrackBar1 < Button1", "TrackBar1", tab, true, true, "Button1");
    // With Edit1 disabled it is skipped in both directions, so focus wraps past it.
    row("disabled Edit1: RadioButton2 > Button1", "RadioButton2", tab, false, false, "Button1");
    row("disabled Edit1: Button1 < RadioButton2", "Button1", backtab, true, false, "RadioButton2");
}

void TestWindow::tabOrder() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(bool, answerEnabled);
    QFETCH(QString, to);

    auto form = activeForm();
    form->Edit1->setEnabled(answerEnabled);
    auto* start = form->findChild<QWidget*>(from);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focusName(), from);

    QTest::keyClick(form->windowHandle(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(focusName(), to);
}

void TestWindow::clickDoesNotReachTheAnswerField() {
    auto form = activeForm();
    PressCounter onField;
    PressCounter onRow;
    form->Edit1->installEventFilter(&onField);
    form->Panel1->installEventFilter(&onRow);

    // Mapped into form coordinates because the click goes to the window, which sends it to
    // whatever widget lies under that point, as a real click would.
    const QPoint centre = form->Edit1->mapTo(form.get(), form->Edit1->rect().center());
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);

    QCOMPARE(onField.presses, 0);
    // Press counts only, so the double click adds presses too; none may reach the field.
    QVERIFY(onRow.presses > 0); // the click went through to the answer row beneath
    QVERIFY(!form->Edit1->hasFocus());
    // The field stays enabled, so the click is kept off it by other means than disabling it.
    QVERIFY(form->Edit1->isEnabled());
}

void TestWindow::answerMenuTakesTheDesktopsDirection_data() {
    QTest::addColumn<Qt::LayoutDirection>("desktop");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestWindow::answerMenuTakesTheDesktopsDirection() {
    QFETCH(Qt::LayoutDirection, desktop);
    QGuiApplication::setLayoutDirection(desktop);
    // The scope guard restores left to right even when a comparison below returns early.
    const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    auto form = activeForm();

    QMenu* menu = openAnswerMenu(*form);
    QVERIFY(menu);
    QVERIFY(!menu->actions().isEmpty());
    QCOMPARE(menu->layoutDirection(), desktop);
    // The digits stay where the layout puts them.
    QCOMPARE(form->Edit1->layoutDirection(), Qt::RightToLeft);
    menu->close();
}

void TestWindow::answerMenuClosesWhenTheAttemptEnds() {
    auto form = activeForm();
    // Starts an attempt before the menu opens.
    form->Button1->click();
    // QPointer turns null if the menu is deleted, so the check below accepts a deleted menu as
    // well as a hidden one.
    QPointer<QMenu> menu = openAnswerMenu(*form);
    QVERIFY(menu);
    QVERIFY(menu->isVisible());

    // With one second left, a single timer tick ends the attempt.
    TForm2Access::Sekunden(*form) = 1.0;
    form->Timer1Timer();

    QVERIFY(!form->Edit1->isEnabled());
    // Polls while processing events, since the menu may close only once the event loop runs.
    QTRY_VERIFY(!menu || !menu->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
