// The window's arrangement, text attributes and look, on the real TForm2.
#include "form_access.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

namespace {

// The size the window opens at. The resizing tests take their width and height changes from it,
// and at 9 points the desktop-font test expects the window to keep exactly this size.
constexpr QSize openingSize{601, 883};

// The window as the learner first sees it, with the drill's pauses recorded instead of slept.
std::unique_ptr<TForm2> shownForm() {
    auto form = std::make_unique<TForm2>();
    // Each hook gets a lambda that ignores its argument and does nothing, so the drill's pauses
    // return at once, no events are pumped and no sound is played during a test.
    form->setPause([](int) {});
    form->setPendingEvents([] {});
    form->setPlaySound([](const QString&) {});
    form->show();
    // A timeout only warns, so the test goes on; checks that read pixels or positions may then
    // fail on their own.
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qWarning("window not exposed");
    }
    return form;
}

// findChild searches the whole tree below the form by objectName. qFatal ends the run instead of
// returning null, so every caller can use the result without a check.
QWidget* control(TForm2& form, const char* name) {
    auto* w = form.findChild<QWidget*>(name);
    if (!w) {
        qFatal("no control %s", name);
    }
    return w;
}

// Bounds in the window's client coordinates.
QRect boundsInWindow(TForm2& form, const char* name) {
    QWidget* w = control(form, name);
    // mapTo adds up the offsets of each parent up to the form; the size needs no mapping because
    // nothing is scaled.
    return {w->mapTo(&form, QPoint(0, 0)), w->size()};
}

// The colour at a logical pixel, at any scale: the last device pixel it covers, so that the
// right and bottom edges are hit too.
QRgb pixel(const QImage& image, int x, int y) {
    const qreal d = image.devicePixelRatio();
    // At ratio 2, logical (3, 4) reads device pixel (7, 9); at ratio 1 it reads (3, 4) itself.
    // OR-ing in 0xFF000000 forces full alpha, so the comparisons against opaque colours ignore the
    // grabbed alpha.
    return image.pixel(int(x * d + d - 1), int(y * d + d - 1)) | 0xFF000000;
}

QRgb pixel(QWidget* w, int x, int y) {
    // grab renders at the widget's device pixel ratio, which the overload above reads back from
    // the image.
    return pixel(w->grab().toImage(), x, y);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and its namesake
// runs once per row. Most tests build a fresh window through shownForm, so no row sees another
// row's resizing or edits.
class TestLayout : public QObject {
    Q_OBJECT

  private slots:
    void opensAtItsClientSize();
    void arrangementAtOpeningSize_data();
    void arrangementAtOpeningSize();
    void resizing_data();
    void resizing();
    void operatorSignStaysCentredBetweenTheOperands_data();
    void operatorSignStaysCentredBetweenTheOperands();
    void textAttributes_data();
    void textAttributes();
    void problemAreaFillAndBorder();
    void panelsAndBackground();
    void answerIsDrawnAtTheFieldsLeftEndAndCentred();
    void labelWrapsAtWordsAndEndsWithAnEllipsis_data();
    void labelWrapsAtWordsAndEndsWithAnEllipsis();
    void startButtonElidesOnOneLine();
    void nothingIsCutOffAtOpeningSize();
    void styleTextsFollowTheDesktopFont_data();
    void styleTextsFollowTheDesktopFont();
};

void TestLayout::opensAtItsClientSize() {
    auto form = shownForm();
    QCOMPARE(form->size(), openingSize);
    QCOMPARE(form->windowTitle(), QString("Trainiere das Rechenfest"));
}

void TestLayout::arrangementAtOpeningSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom"); // -1: a slider, whose height is its own

    // Each row is named after its control. Right and bottom are exclusive ends, that is x + width
    // and y + height, which is how the test compares them.
    auto row = [](const char* name, int x0, int x1, int y0, int y1) {
        QTest::newRow(name) << QString(name) << x0 << x1 << y0 << y1;
    };
    // The top panel spans the full 601 pixels; the three labels inside it sit 10 pixels in from
    // each side and share its bottom at 73.
    row("Panel2", 0, 601, 0, 73);
    row("richtig", 10, 185, 10, 73);
    row("durch", 185, 440, 10, 73);
    row("top", 440, 591, 10, 73);
    row("Countdown", 0, 601, 73, 112);
    row("Panel3", 0, 601, 112, 175);
    row("Rectangle1", 0, 601, 112, 175);
    row("multi1", 10, 110, 112, 175);
    row("mal", 261, 339, 112, 175);
    row("multi2", 491, 591, 112, 175);
    row("Panel1", 0, 601, 175, 542);
    row("Label1", 10, 360, 175, 542);
    row("Edit1", 433, 591, 175, 542);
    // Button1 starts 50 pixels below Panel1's bottom at 542; panelsAndBackground samples that band
    // for the window's own background.
    row("Button1", 10, 591, 592, 697);
    row("GroupBox1", 10, 591, 707, 777);
    row("RadioButton1", 20, 189, 707, 777);
    row("RadioButton2", 389, 581, 707, 777);
    row("Panel4", 0, 601, 777, 830);
    row("Label3", 10, 89, 777, 830);
    row("Label2", 99, 136, 777, 830);
    // Slider rows give only their top, 10 pixels below their panel's top (787 against 777), and -1
    // so that the height check uses the style's hint.
    row("TrackBar1", 146, 591, 787, -1);
    row("Panel5", 0, 601, 830, 883);
    row("Label5", 10, 89, 830, 883);
    row("Label4", 99, 136, 830, 883);
    row("TrackBar2", 146, 591, 840, -1);
}

void TestLayout::arrangementAtOpeningSize() {
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, top);
    QFETCH(int, bottom);

    auto form = shownForm();
    // Object names are plain ASCII, so Latin-1 keeps them. The temporary QByteArray lives to the
    // end of the full expression, which covers the lookup.
    const QRect r = boundsInWindow(*form, name.toLatin1().constData());
    QCOMPARE(r.x(), left);
    // x + width, one past the last pixel, matches the table; QRect::right() would be one less.
    QCOMPARE(r.x() + r.width(), right);
    QCOMPARE(r.y(), top);
    if (bottom >= 0) {
        QCOMPARE(r.y() + r.height(), bottom);
    } else {
        // A slider keeps the height its style gives it, however tall its slot.
        QVERIFY(r.height() > 0);
        QCOMPARE(r.height(), control(*form, name.toLatin1().constData())->sizeHint().height());
    }
}

namespace {

// How a control follows a change of the window's size.
struct Rule {
    // The objectName looked up through control().
    const char* name;
    bool widens;       // takes the change of width
    bool followsRight; // stays at the right edge
    // Above keeps its y and height. AnswerRow keeps its y and takes the whole change of height.
    // Below keeps its height and moves by the whole change.
    enum { Above, AnswerRow, Below } row;
};

// resizing_data stores only an index into this array in its data column, and resizing looks the
// Rule up again by that index.
constexpr Rule rules[] = {
    {"Panel2", true, false, Rule::Above},        {"richtig", false, false, Rule::Above},
    {"durch", true, false, Rule::Above},         {"top", false, true, Rule::Above},
    {"Countdown", true, false, Rule::Above},     {"Panel3", true, false, Rule::Above},
    {"Rectangle1", true, false, Rule::Above},    {"multi1", false, false, Rule::Above},
    {"multi2", false, true, Rule::Above},        {"Panel1", true, false, Rule::AnswerRow},
    {"Label1", false, false, Rule::AnswerRow},   {"Edit1", false, true, Rule::AnswerRow},
    {"Button1", true, false, Rule::Below},       {"GroupBox1", true, false, Rule::Below},
    {"RadioButton1", false, false, Rule::Below}, {"RadioButton2", false, true, Rule::Below},
    {"Panel4", true, false, Rule::Below},        {"Label3", false, false, Rule::Below},
    {"Label2", false, false, Rule::Below},       {"TrackBar1", true, false, Rule::Below},
    {"Panel5", true, false, Rule::Below},        {"Label5", false, false, Rule::Below},
    {"Label4", false, false, Rule::Below},       {"TrackBar2", true, false, Rule::Below},
};

} // namespace

void TestLayout::resizing_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QSize>("size");

    // Wider and taller; wider but 183 pixels shorter; 80 pixels narrower at the opening height.
    const QSize sizes[] = {{801, 983}, {801, 700}, {521, 883}};
    for (const QSize& s : sizes) {
        for (int i = 0; i < int(std::size(rules)); ++i) {
            // Row names read like "801x700 Panel1", so a failure names both the size and the
            // control.
            QTest::addRow("%dx%d %s", s.width(), s.height(), rules[i].name) << i << s;
        }
    }
}

void TestLayout::resizing() {
    QFETCH(int, rule);
    QFETCH(QSize, size);
    const Rule& r = rules[rule];

    auto form = shownForm();
    const QRect before = boundsInWindow(*form, r.name);
    form->resize(size);
    const QRect after = boundsInWindow(*form, r.name);
    const int dw = size.width() - openingSize.width();
    const int dh = size.height() - openingSize.height();

    // Example at 801x700: dw = 200 and dh = -183. "top" moves right by 200, Button1 moves up 183
    // and widens by 200, and Panel1 goes from 367 to 184 pixels tall.
    QCOMPARE(after.x(), before.x() + (r.followsRight ? dw : 0));
    QCOMPARE(after.width(), before.width() + (r.widens ? dw : 0));
    QCOMPARE(after.y(), before.y() + (r.row == Rule::Below ? dh : 0));
    QCOMPARE(after.height(), before.height() + (r.row == Rule::AnswerRow ? dh : 0));
}

void TestLayout::operatorSignStaysCentredBetweenTheOperands_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("opening width") << 601;
    QTest::newRow("wider") << 801;
    // 602 leaves one more spare pixel than 601, so the two gaps cannot both be whole halves.
    QTest::newRow("odd spare") << 602;
    QTest::newRow("narrower") << 400;
}

void TestLayout::operatorSignStaysCentredBetweenTheOperands() {
    QFETCH(int, width);
    auto form = shownForm();
    form->resize(width, openingSize.height());
    const QRect left = boundsInWindow(*form, "multi1");
    const QRect sign = boundsInWindow(*form, "mal");
    const QRect right = boundsInWindow(*form, "multi2");
    // The sign keeps its opening size of 339 - 261 by 175 - 112 at every width.
    QCOMPARE(sign.size(), QSize(78, 63));
    // At the opening width the left gap is 261 - 110 = 151 and the right gap is 491 - 339 = 152.
    const int leftGap = sign.x() - (left.x() + left.width());
    const int rightGap = right.x() - (sign.x() + sign.width());
    // An odd spare pixel goes to the right.
    QVERIFY2(leftGap == rightGap || leftGap + 1 == rightGap,
             qPrintable(QString("gaps %1 and %2").arg(leftGap).arg(rightGap)));
}

void TestLayout::textAttributes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("drawnAt"); // horizontal alignment as laid out

    // Colours carry 0xFF in the alpha byte because the test compares rgba() values.
    constexpr QRgb black = 0xFF000000;
    // Alignments are stored as plain ints in the table. A value of -1 skips the alignment check,
    // which the group box and the radio buttons use.
    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    const int right = Qt::AlignRight;
    auto row = [](const char* name, const char* text, int size, bool bold, QRgb colour, int at) {
        QTest::newRow(name) << QString(name) << QString(text) << size << bold << colour << at;
    };
    row("richtig", "Richtig im aktuellen", 24, true, 0xFF228B22, left);
    row("durch", "Durchschnitt der Ergebnisse", 24, true, 0xFFFFD700, centre);
    row("top", "Bester Versuch", 24, true, 0xFF1E90FF, right);
    row("Countdown", "60 s", 28, true, 0xFFFF4500, centre);
    row("multi1", "1", 40, false, black, right);
    row("mal", "x", 30, false, 0xFFFF0000, centre);
    row("multi2", "1", 40, false, black, left);
    row("Label1", "Lösung", 40, false, black, left);
    row("Edit1", "", 36, false, black, left);
    row("Label3", "1. Zahl maximal", 11, false, black, left);
    row("Label2", "10", 11, false, black, left);
    row("Label5", "2. Zahl maximal", 11, false, black, left);
    row("Label4", "10", 11, false, black, left);
    row("Button1", "DRÜCK MICH WENN DU BEREIT BIST", 11, false, black, centre);
    row("GroupBox1", "Rechenart", 11, false, black, -1);
    row("RadioButton1", "Addition", 11, false, black, -1);
    row("RadioButton2", "Multiplikation", 11, false, black, -1);
}

void TestLayout::textAttributes() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QRgb, colour);
    QFETCH(int, drawnAt);

    // Before show: the settings file beside the test may not change the texts under test.
    TForm2 form;
    // findChild works on the unshown window, because the controls exist once the constructor has
    // run.
    QWidget* w = control(form, name.toLatin1().constData());
    QString shown;
    Qt::Alignment alignment;
    // Labels and group boxes are compared in WindowText, the line edit in Text, push buttons in
    // ButtonText and radio buttons in WindowText.
    QPalette::ColorRole role = QPalette::WindowText;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        shown = label->text();
        alignment = label->alignment();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        shown = edit->text();
        alignment = edit->alignment();
        role = QPalette::Text;
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        shown = button->text();
        // A button has no alignment property to read here, so centre is assumed; among the
        // buttons, only Button1's row checks it.
        alignment = Qt::AlignHCenter;
        role = qobject_cast<QPushButton*>(w) ? QPalette::ButtonText : QPalette::WindowText;
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        shown = box->title();
    }
    QCOMPARE(shown, text);
    // The family must equal the application's font, so the form may change only size and weight.
    QCOMPARE(w->font().family(), QApplication::font().family());
    QCOMPARE(w->font().pixelSize(), pixelSize);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->palette().color(role).rgba(), colour);
    if (drawnAt >= 0) {
        // visualAlignment turns a non-absolute AlignLeft into AlignRight under a right-to-left
        // direction, so the table states the side the text lands on.
        const Qt::Alignment laidOut = QStyle::visualAlignment(w->layoutDirection(), alignment);
        QCOMPARE(int(laidOut & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)), drawnAt);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QVERIFY(label->wordWrap());
        // Every label must wrap and be vertically centred; drawnParts relies on that centring when
        // it places label text.
        QCOMPARE(int(label->alignment() & Qt::AlignVertical_Mask), int(Qt::AlignVCenter));
    }
}

void TestLayout::problemAreaFillAndBorder() {
    auto form = shownForm();
    QCOMPARE(form->Rectangle1->fillColor(), QRgb(0xFFE0E0E0));
    const QImage image = form->Rectangle1->grab().toImage();
    const int w = form->Rectangle1->width();
    const int h = form->Rectangle1->height();
    // h is 63 at the opening size, so this samples row 31, 5 pixels in from the left, which is
    // left of multi1's start at x 10.
    QCOMPARE(pixel(image, 5, h / 2), QRgb(0xFFE0E0E0)); // left of the first operand
    QCOMPARE(pixel(image, w / 2, 2), QRgb(0xFFE0E0E0));
    // The border must be black at the middle of each of the four edges and at two opposite
    // corners.
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0),
                           QPoint(w / 2, h - 1), QPoint(0, 0), QPoint(w - 1, h - 1)}) {
        QCOMPARE(pixel(image, p.x(), p.y()), QRgb(0xFF000000));
    }
    // One pixel wide: the next one in is the fill again.
    QCOMPARE(pixel(image, 1, 2), QRgb(0xFFE0E0E0));
    QCOMPARE(pixel(image, w - 2, h - 2), QRgb(0xFFE0E0E0));

    // pixel(QWidget*) grabs again, so this also checks that the new fill is drawn, not only
    // stored.
    form->Rectangle1->setFillColor(0xFF00FF00);
    QCOMPARE(pixel(form->Rectangle1, 5, h / 2), QRgb(0xFF00FF00));
}

void TestLayout::panelsAndBackground() {
    auto form = shownForm();
    QWidget* panel = form->Panel4;
    const int w = panel->width();
    // The panel's own fill and border constants; each sample is 2 rows down, clear of the top
    // border line.
    QCOMPARE(pixel(panel, w / 2, 2), QRgb(Panel::fill));
    QCOMPARE(pixel(panel, 0, 2), QRgb(Panel::border));
    QCOMPARE(pixel(panel, w - 1, 2), QRgb(Panel::border));
    QCOMPARE(pixel(panel, w / 2, 0), QRgb(Panel::border));
    QCOMPARE(pixel(panel, w / 2, panel->height() - 1), QRgb(Panel::border));
    // The 40 pixels below the answer row show the window's own background.
    QCOMPARE(pixel(form.get(), 300, 560), QRgb(0xFFF0F0F0));
}

void TestLayout::answerIsDrawnAtTheFieldsLeftEndAndCentred() {
    auto form = shownForm();
    // 100 x 1: the typed 42 is too small to be judged, so it stays in the field.
    TForm2Access::mal1(*form) = 100;
    // With mal1 = 100 and mal2 = 1, typing "42" cannot finish an answer, so the text stays for the
    // pixel check.
    TForm2Access::mal2(*form) = 1;
    form->RadioButton2->setIsChecked(true);
    form->Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->Edit1, "42");
    QCOMPARE(form->Edit1->text(), QString("42"));

    const QImage image = form->Edit1->grab().toImage();
    // Counted in device pixels of the grabbed image, as are the thresholds below.
    const int inset = 5; // clear of the frame
    QRect ink;
    for (int y = inset; y < image.height() - inset; ++y) {
        for (int x = inset; x < image.width() - inset; ++x) {
            // Pixels darker than grey level 100 count as ink. Uniting them as 1x1 rects grows ink
            // into their bounding box.
            if (qGray(image.pixel(x, y)) < 100) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY2(!ink.isEmpty(), "no text drawn");
    // The ink must stay in the left half of the field.
    QVERIFY2(ink.right() < image.width() / 2,
             qPrintable(QString("text reaches x %1 of %2").arg(ink.right()).arg(image.width())));
    // The ink must also begin within 20 pixels of the field's left side.
    QVERIFY2(ink.left() < 20, qPrintable(QString("text starts at x %1").arg(ink.left())));
    const int middle = image.height() / 2;
    // The ink rows must straddle the field's middle row, which is how vertical centring is judged.
    QVERIFY2(
        ink.top() < middle && ink.bottom() > middle,
        qPrintable(
            QString("text rows %1-%2 of %3").arg(ink.top()).arg(ink.bottom()).arg(image.height())));
}

void TestLayout::labelWrapsAtWordsAndEndsWithAnEllipsis_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines"); // height in lines of the label's font
    QTest::addColumn<bool>("cut");

    const QString score = "Durchschnitt der Ergebnisse";
    // With room for four lines, the three words must show whole on more than one line; with room
    // for one line, the ellipsis must appear.
    QTest::newRow("room for every line") << score << 140 << 4 << false;
    QTest::newRow("one line too few") << score << 140 << 1 << true;
    // A single word wider than 60 pixels cannot be broken between words, so it must be cut even
    // with three lines of room.
    QTest::newRow("one word wider than the label") << "Multiplikationsaufgabe" << 60 << 3 << true;
}

void TestLayout::labelWrapsAtWordsAndEndsWithAnEllipsis() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, lines);
    QFETCH(bool, cut);

    TrimmedLabel label;
    QFont f = label.font();
    f.setPixelSize(16);
    label.setFont(f);
    label.setWordWrap(true);
    label.setText(text);
    const QFontMetrics fm(f);
    // The height is a whole number of lines of the 16-pixel font.
    label.resize(width, lines * fm.height());

    const QStringList shown = label.visibleLines();
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.size() <= lines);
    for (const QString& line : shown) {
        QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
    }
    // The ellipsis U+2026 ends the last line exactly when the text is cut.
    QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
    if (!cut) {
        QVERIFY(shown.size() > 1);
        // Joining with single spaces gives back the text, so wrapping only turned spaces into
        // breaks.
        QCOMPARE(shown.join(' '), text);
        return;
    }
    // What is shown is the text's beginning, broken only between words.
    QString joined = shown.join(' ');
    // This drops the trailing ellipsis. For example, shown {"Durchschnitt…"} joins to
    // "Durchschnitt", which must be a prefix of the text.
    joined.chop(1);
    QVERIFY2(text.startsWith(joined), qPrintable(joined));
    for (int i = 0; i + 1 < shown.size(); ++i) {
        // Every line but the last must be followed by a space in the text, so no word is split
        // across lines.
        QVERIFY2(text.contains(shown[i] + ' '), qPrintable(shown[i]));
    }
}

void TestLayout::startButtonElidesOnOneLine() {
    auto form = shownForm();
    TrimmedButton* button = form->Button1;
    // At the opening size the full label fits unchanged.
    QCOMPARE(button->visibleText(), button->text());

    // At 160 pixels wide the button is too narrow for its text, so it must elide.
    form->resize(160, openingSize.height());
    const QString shown = button->visibleText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // chopped(1) drops the ellipsis; what remains must be the start of the full text.
    QVERIFY(button->text().startsWith(shown.chopped(1)));
    QVERIFY(!shown.contains('\n'));
    // Strictly narrower than the button, so the elided text is not drawn up to its edges.
    QVERIFY(button->fontMetrics().horizontalAdvance(shown) < button->width());
}

void TestLayout::nothingIsCutOffAtOpeningSize() {
    auto form = shownForm();
    for (auto* label : form->findChildren<TrimmedLabel*>()) {
        for (const QString& line : label->visibleLines()) {
            QVERIFY2(!line.contains(QChar(0x2026)), qPrintable(label->objectName() + ": " + line));
        }
    }
    QCOMPARE(form->Button1->visibleText(), form->Button1->text());
    // The longest texts the drill writes fit as well.
    form->top->setText("Bester:  100");
    form->richtig->setText("Richtig: 100");
    form->durch->setText("Durchschnitt 100 bei 100 Versuchen");
    form->Label1->setText("Lösung: 200");
    form->Button1->setText("JETZT WIRD GERECHNET!");
    // Button1 is a TrimmedButton, not a label, so it is checked through visibleText below.
    for (TrimmedLabel* label : {form->top, form->richtig, form->durch, form->Label1}) {
        QVERIFY2(!label->visibleLines().join(' ').contains(QChar(0x2026)),
                 qPrintable(label->objectName()));
    }
    QCOMPARE(form->Button1->visibleText(), form->Button1->text());
}

namespace {

// The controls whose texts take the desktop style's size; the others have sizes of their own.
constexpr const char* styleTexts[] = {"Label3",  "Label2",    "Label5",       "Label4",
                                      "Button1", "GroupBox1", "RadioButton1", "RadioButton2"};

// Where each control draws its texts and marks, in the window's coordinates.
QList<QRect> drawnParts(TForm2& form, QWidget* w) {
    QList<QRect> parts;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<TrimmedLabel*>(w)) {
        const QStringList lines = label->visibleLines();
        // The box is as wide as the widest visible line and as tall as the number of lines times
        // the font height.
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, fm.horizontalAdvance(line));
        }
        // alignedRect places that box inside contentsRect by the label's horizontal alignment,
        // centred vertically to match the AlignVCenter that textAttributes requires.
        parts << QStyle::alignedRect(
            label->layoutDirection(),
            (label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
            {width, fm.height() * int(lines.size())}, label->contentsRect());
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        // initFrom copies the widget's rect, state, palette and direction. The text is set so the
        // style can size the contents around it.
        option.initFrom(radio);
        option.text = radio->text();
        const QRect contents =
            radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        // The text is measured with mnemonics shown, then the indicator's own rect is added as a
        // second part, so a mark overlapping another control counts too.
        parts << QStyle::alignedRect(radio->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                     fm.size(Qt::TextShowMnemonic, radio->text()), contents)
              << radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    } else if (auto* box = qobject_cast<GroupBox*>(w)) {
        parts << box->titleRect();
    } else if (auto* button = qobject_cast<TrimmedButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        // visibleText is the elided string, so the part measures what is drawn, not the full text.
        option.text = button->visibleText();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        parts << QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter,
                                     fm.size(Qt::TextSingleLine, option.text), contents);
    }
    // Parts start in the widget's own coordinates. Moving them into the form's coordinates lets
    // cutTexts and overlappingTexts compare parts from different widgets. Other widget types
    // return an empty list.
    for (QRect& r : parts) {
        r.moveTopLeft(w->mapTo(&form, r.topLeft()));
    }
    return parts;
}

// The texts that do not show whole: cut with "…", wider than their control, or clipped by it or
// by a control around it.
QStringList cutTexts(TForm2& form) {
    QStringList cut;
    for (auto* label : form.findChildren<TrimmedLabel*>()) {
        if (label->visibleLines().join(' ').contains(QChar(0x2026))) {
            cut << label->objectName();
        }
    }
    if (form.Button1->visibleText() != form.Button1->text()) {
        cut << "Button1";
    }
    for (const char* name : styleTexts) {
        QWidget* w = control(form, name);
        // Only buttons are checked against their hint. For example, a hint of 120x30 at a size of
        // 100x30 bounds to 100x30, which differs from the hint, so the button is reported.
        if (qobject_cast<QAbstractButton*>(w) &&
            !(w->sizeHint().boundedTo(w->size()) == w->sizeHint())) {
            cut << QString("%1 needs %2x%3")
                       .arg(name)
                       .arg(w->sizeHint().width())
                       .arg(w->sizeHint().height());
        }
        for (const QRect& part : drawnParts(form, w)) {
            // The walk goes up to and including the form. Each ancestor that does not hold the
            // whole part adds its own entry, so one part can be reported several times.
            for (QWidget* around = w; around; around = around->parentWidget()) {
                const QRect visible(around->mapTo(&form, QPoint(0, 0)), around->size());
                if (!visible.contains(part)) {
                    cut << QString("%1 clipped by %2").arg(name, around->objectName());
                }
            }
        }
    }
    return cut;
}

// Pairs of controls whose texts or marks overlap.
QStringList overlappingTexts(TForm2& form) {
    QList<std::pair<QString, QRect>> parts;
    // Every descendant is scanned. Those drawnParts does not handle contribute nothing.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        for (const QRect& r : drawnParts(form, w)) {
            parts.append({w->objectName(), r});
        }
    }
    QStringList overlaps;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            // Parts with the same objectName are skipped, so a radio button's text and its own
            // indicator never count as a pair. With j > i, each pair of parts is compared once.
            if (parts[i].first != parts[j].first && parts[i].second.intersects(parts[j].second)) {
                overlaps << parts[i].first + " and " + parts[j].first;
            }
        }
    }
    return overlaps;
}

// Sets the application's font for one test, as a desktop's font setting does, and puts the
// standard one back afterwards.
class DesktopFont {
  public:
    // The font is taken at construction. Because the destructor restores it, a failing QCOMPARE
    // that returns early still leaves the next row with the standard font.
    DesktopFont() : standard_(QApplication::font()) {}
    ~DesktopFont() { QApplication::setFont(standard_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;
    // Only the point size changes; the family stays the standard one.
    void choose(qreal points) {
        QFont f = standard_;
        f.setPointSizeF(points);
        QApplication::setFont(f);
    }

  private:
    QFont standard_;
};

} // namespace

void TestLayout::styleTextsFollowTheDesktopFont_data() {
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("whileOpen"); // chosen once the window shows

    // Rows at 9, 12, 20 and 28 points, each chosen before the window is created.
    for (const qreal points : {9.0, 12.0, 20.0, 28.0}) {
        QTest::addRow("%g pt", points) << points << false;
    }
    QTest::newRow("20 pt chosen while open") << 20.0 << true;
}

void TestLayout::styleTextsFollowTheDesktopFont() {
    QFETCH(qreal, points);
    QFETCH(bool, whileOpen);

    // These are the pixel sizes of an unshown window at the standard font. The block destroys that
    // window before the desktop font changes.
    QHash<QString, int> ownSizes;
    {
        TForm2 standard;
        for (QWidget* w : standard.findChildren<QWidget*>()) {
            ownSizes[w->objectName()] = w->font().pixelSize();
        }
    }
    DesktopFont desktop;
    // The font is chosen before the window exists, so the window is built under it.
    if (!whileOpen) {
        desktop.choose(points);
    }
    auto form = shownForm();
    if (whileOpen) {
        desktop.choose(points);
        // Qt tells the widgets from the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(QFontInfo(form->Button1->font()).pixelSize(),
                                  qRound(11 * points / 9), 30000);
    }
    // Panel1 is measured after the font change, when rows have grown.
    const QRect answerRow = boundsInWindow(*form, "Panel1");

    // 9 points, the standard, give the layout's 11 pixels; every other size in proportion.
    const int expected = qRound(11 * points / 9);
    for (const char* name : styleTexts) {
        QWidget* w = control(*form, name);
        QCOMPARE(w->font().family(), QApplication::font().family());
        // QFontInfo reports the pixel size actually resolved, which covers a font given in points.
        QCOMPARE(QFontInfo(w->font()).pixelSize(), expected);
    }
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Controls with a textSize property must keep the pixel size they had in the standard
        // window, whatever the desktop font.
        if (w->property("textSize").isValid()) {
            QCOMPARE(w->font().pixelSize(), ownSizes[name]);
        }
    }

    // The longest texts the drill writes into the style's sizes.
    form->Label2->setText("100");
    form->Label4->setText("100");
    const QStringList cut = cutTexts(*form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    const QStringList overlaps = overlappingTexts(*form);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(", ")));
    // The window grew for the rows that did; the answer row kept its height.
    QVERIFY(form->width() >= openingSize.width());
    // 542 - 175 is 367, the answer row's opening height, which the font change must not alter.
    QCOMPARE(answerRow.height(), 367);
    if (points == 9.0) {
        QCOMPARE(form->size(), openingSize);
    }
    // When the variable is set, the 20-point window is saved as a picture at the path it names.
    if (points == 20.0 && !whileOpen && qEnvironmentVariableIsSet("RECHENFEST_PICTURE")) {
        form->grab().save(qEnvironmentVariable("RECHENFEST_PICTURE"));
    }
}

// QTEST_MAIN creates the QApplication and runs every private slot, with each _data slot's rows.
QTEST_MAIN(TestLayout)
#include "test_layout.moc"
