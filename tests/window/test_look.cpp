// The window's look on any desktop: a dark palette or a dark style, set before the window opens
// or while it is open, leaves every text in its colour on its fill; and Qt's own texts in it are
// German on an English system.
#include "form_access.h"
#include "tests/ink.h"
#include "window/look.h"
#include "window/tform2.h"
#include "window/translations.h"
#include "window/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

namespace {

constexpr QRgb black = 0xFF000000;
constexpr QRgb panelFill = 0xFFF0F0F0;
constexpr QRgb problemFill = 0xFFE0E0E0;
// Any fill at least this light reads as the light desktop's white or grey.
constexpr int lightGrey = 0xD0;

// What a dark desktop hands every application: light text on dark fills.
QPalette darkPalette() {
    QPalette p;
    const QColor text(0xFF, 0xFF, 0xFF);
    const QColor fill(0x35, 0x35, 0x35);
    const QColor field(0x2A, 0x2A, 0x2A);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor t = group == QPalette::Disabled ? QColor(0x7F, 0x7F, 0x7F) : text;
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
              QPalette::HighlightedText, QPalette::BrightText, QPalette::PlaceholderText}) {
            p.setColor(group, role, t);
        }
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Mid, QPalette::Dark,
                                QPalette::Shadow, QPalette::ToolTipBase}) {
            p.setColor(group, role, fill);
        }
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, fill.lighter(120));
        p.setColor(group, QPalette::Light, fill.lighter(150));
        p.setColor(group, QPalette::Midlight, fill.lighter(125));
        p.setColor(group, QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        p.setColor(group, QPalette::Link, QColor(0x2A, 0x82, 0xDA));
        p.setColor(group, QPalette::LinkVisited, QColor(0xA0, 0x70, 0xE0));
    }
    return p;
}

// How the desktop turns dark, and when: before the window is made or once it shows.
enum class Desktop {
    Light,
    DarkPaletteBefore,
    DarkPaletteAfter,
    DarkPaletteOnTheWindow, // as a theme that recolours every top-level window does
    DarkStyleBefore,
    DarkStyleAfter,
};

} // namespace

Q_DECLARE_METATYPE(Desktop)

namespace {

// A style of a desktop's dark mode that draws its buttons dark whatever the palette says, as
// Adwaita-Dark does; it belongs to no family of styles.
class NightButtons : public QProxyStyle {
  public:
    NightButtons() : QProxyStyle(QStyleFactory::create("Windows")) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelButtonCommand) {
            painter->fillRect(option->rect, QColor(0x38, 0x38, 0x38));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

constexpr const char* nightButtons = "NightButtons";

QStyle* makeStyle(const QString& name) {
    return name == nightButtons ? new NightButtons : QStyleFactory::create(name);
}

std::unique_ptr<TForm2> makeForm() {
    auto form = std::make_unique<TForm2>();
    form->setPause([](int) {});
    form->setPendingEvents([] {});
    form->setPlaySound([](const QString&) {});
    return form;
}

void show(TForm2& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        qWarning("window not exposed");
    }
}

// Sets the desktop's colours and style for one test and puts the light ones back afterwards.
class DesktopFixture {
  public:
    DesktopFixture(Desktop desktop, const QString& darkStyle)
        : desktop_(desktop), darkStyle_(darkStyle), style_(QApplication::style()->name()),
          palette_(QApplication::palette()) {}
    ~DesktopFixture() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    // Adwaita-Dark comes with a package of its own that may be missing.
    bool styleMissing() const {
        return !darkStyle_.isEmpty() && darkStyle_ != nightButtons &&
               !QStyleFactory::keys().contains(darkStyle_, Qt::CaseInsensitive);
    }

    // The window as the learner first sees it, with 42 typed into the answer field, under the
    // desktop's colours and style.
    std::unique_ptr<TForm2> openWindow(bool fieldEnabled);

    // Whether every other window of the application now gets light text on dark fills.
    bool darkensTheApplication() const {
        const bool darkStyle =
            desktop_ == Desktop::DarkStyleBefore || desktop_ == Desktop::DarkStyleAfter;
        return desktop_ == Desktop::DarkPaletteBefore || desktop_ == Desktop::DarkPaletteAfter ||
               (darkStyle && darkStyle_ != nightButtons);
    }

  private:
    void beforeWindow() {
        if (desktop_ == Desktop::DarkPaletteBefore) {
            QApplication::setPalette(darkPalette());
        } else if (desktop_ == Desktop::DarkStyleBefore) {
            QApplication::setStyle(makeStyle(darkStyle_));
        }
    }

    void afterShow(QWidget* window) {
        if (desktop_ == Desktop::DarkPaletteAfter) {
            QApplication::setPalette(darkPalette());
        } else if (desktop_ == Desktop::DarkPaletteOnTheWindow) {
            window->setPalette(darkPalette());
        } else if (desktop_ == Desktop::DarkStyleAfter) {
            QApplication::setStyle(makeStyle(darkStyle_));
        }
        QCoreApplication::processEvents();
    }

    Desktop desktop_;
    QString darkStyle_;
    QString style_;
    QPalette palette_;
};

std::unique_ptr<TForm2> DesktopFixture::openWindow(bool fieldEnabled) {
    beforeWindow();
    auto form = makeForm();
    show(*form);
    // 100 x 1: a typed 42 is too small to be judged, so it stays in the field to be seen.
    TForm2Access::mal1(*form) = 100;
    TForm2Access::mal2(*form) = 1;
    form->RadioButton2->setIsChecked(true);
    form->Edit1->setEnabled(true);
    form->Edit1->setText("42");
    form->Edit1->setEnabled(fieldEnabled);
    // The answer check paints the problem area white; the layout's own fill is under test here.
    form->Rectangle1->setFillColor(FillRect::defaultFill);
    afterShow(form.get());
    return form;
}

// What an area of the window, in logical pixels, shows at any scale.
Ink inkIn(const QImage& image, const QRect& logical) {
    const qreal d = image.devicePixelRatio();
    const QRect area =
        QRectF(QPointF(logical.topLeft()) * d, QSizeF(logical.size()) * d).toRect() & image.rect();
    return inkIn(area, [&](int x, int y) { return image.pixel(x, y) | 0xFF000000; });
}

// Where a control draws its text, in the window's coordinates: for a radio button and the group
// box only the text, away from the marks and the frame that the style draws in its own colours;
// for a label not the border of the panel that it spans.
QRect textArea(TForm2& form, QWidget* w) {
    QRect area = w->rect().adjusted(1, 1, -1, -1);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        area = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    } else if (auto* box = qobject_cast<GroupBox*>(w)) {
        area = box->titleRect();
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)) {
        // Clear of the frame.
        area = w->rect().adjusted(6, 6, -6, -6);
    }
    return {w->mapTo(&form, area.topLeft()), area.size()};
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT

  private slots:
    void textsInTheirColoursOnTheirFills_data();
    void textsInTheirColoursOnTheirFills();
    void paletteIsReadableInEveryGroup_data();
    void paletteIsReadableInEveryGroup();
    void controlsStandOutUnderEveryStyle_data();
    void controlsStandOutUnderEveryStyle();
    void answerFieldsGreyTextStaysReadableWhenDisabled_data();
    void answerFieldsGreyTextStaysReadableWhenDisabled();
    void keepsTheShapesOfTheDesktopsStyle_data();
    void keepsTheShapesOfTheDesktopsStyle();
    void followsTheDesktopBackToALightStyle();
    void answerFieldsMenuIsGerman_data();
    void answerFieldsMenuIsGerman();
    void messageBoxButtonsAreGerman_data();
    void messageBoxButtonsAreGerman();
    void answerFieldAsksForDigitsAndTakesAnything();
};

namespace {

// Every way a desktop turns dark, as the columns "desktop" and "darkStyle".
void addDesktopRows(const std::function<void(const QString& desktop, Desktop d,
                                             const QString& darkStyle)>& rowsFor) {
    rowsFor("light", Desktop::Light, {});
    rowsFor("dark palette before", Desktop::DarkPaletteBefore, {});
    rowsFor("dark palette after", Desktop::DarkPaletteAfter, {});
    rowsFor("dark palette on the window", Desktop::DarkPaletteOnTheWindow, {});
    for (const QString style : {"Adwaita-Dark", nightButtons}) {
        rowsFor(style + " style before", Desktop::DarkStyleBefore, style);
        rowsFor(style + " style after", Desktop::DarkStyleAfter, style);
    }
}

} // namespace

void TestLook::textsInTheirColoursOnTheirFills_data() {
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("darkStyle");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("text");
    QTest::addColumn<QRgb>("fill"); // 0: the style's own, but light

    addDesktopRows([](const QString& desktop, Desktop d, const QString& darkStyle) {
        auto row = [&](const char* name, QRgb text, QRgb fill) {
            QTest::addRow("%s: %s", qPrintable(desktop), name)
                << d << darkStyle << QString(name) << text << fill;
        };
        row("richtig", 0xFF228B22, panelFill);
        row("durch", 0xFFFFD700, panelFill);
        row("top", 0xFF1E90FF, panelFill);
        row("Countdown", 0xFFFF4500, panelFill);
        row("multi1", black, problemFill);
        row("mal", 0xFFFF0000, problemFill);
        row("multi2", black, problemFill);
        row("Label1", black, panelFill);
        row("Edit1", black, 0);
        row("Button1", black, 0);
        row("GroupBox1", black, panelFill);
        row("RadioButton1", black, 0);
        row("RadioButton2", black, 0);
        row("Label3", black, panelFill);
        row("Label2", black, panelFill);
        row("Label5", black, panelFill);
        row("Label4", black, panelFill);
    });
}

void TestLook::textsInTheirColoursOnTheirFills() {
    QFETCH(Desktop, desktop);
    QFETCH(QString, darkStyle);
    QFETCH(QString, name);
    QFETCH(QRgb, text);
    QFETCH(QRgb, fill);
    DesktopFixture fixture(desktop, darkStyle);
    if (fixture.styleMissing()) {
        QSKIP("the Adwaita-Dark style (package adwaita-qt6) is not installed");
    }
    const auto form = fixture.openWindow(true);
    if (fixture.darkensTheApplication()) {
        // Dark indeed: whatever the window left to the desktop would come out white.
        QVERIFY(qGray(QApplication::palette().color(QPalette::WindowText).rgb()) > 0x80);
    }

    auto* w = form->findChild<QWidget*>(name);
    QVERIFY(w);
    const Ink seen = inkIn(form->grab().toImage(), textArea(*form, w));
    const QString what = QString("text %1 on %2").arg(hexColour(seen.ink), hexColour(seen.fill));
    if (fill) {
        QVERIFY2(seen.fill == fill, qPrintable(what + ", wanted the fill " + hexColour(fill)));
    } else {
        QVERIFY2(qGray(seen.fill) >= lightGrey, qPrintable(what + ", wanted a light fill"));
    }
    QVERIFY2(nearColour(seen.ink, text), qPrintable(what + ", wanted the text " + hexColour(text)));
}

namespace {

// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void TestLook::paletteIsReadableInEveryGroup_data() {
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("textRole");
    QTest::addColumn<QPalette::ColorRole>("fillRole");

    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active},
        {"inactive", QPalette::Inactive},
        {"disabled", QPalette::Disabled}};
    const std::tuple<const char*, QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {"window", QPalette::WindowText, QPalette::Window},
        {"field", QPalette::Text, QPalette::Base},
        {"alternate rows", QPalette::Text, QPalette::AlternateBase},
        {"button", QPalette::ButtonText, QPalette::Button},
        {"selection", QPalette::HighlightedText, QPalette::Highlight},
        {"tool tip", QPalette::ToolTipText, QPalette::ToolTipBase},
        {"placeholder", QPalette::PlaceholderText, QPalette::Base},
        {"link", QPalette::Link, QPalette::Base},
    };
    for (const auto& [groupName, group] : groups) {
        for (const auto& [pairName, textRole, fillRole] : pairs) {
            QTest::addRow("%s %s", groupName, pairName) << group << textRole << fillRole;
        }
    }
}

void TestLook::paletteIsReadableInEveryGroup() {
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, textRole);
    QFETCH(QPalette::ColorRole, fillRole);

    // Whatever the desktop's palette, the light one is the same.
    const QPalette desktops = QApplication::palette();
    QApplication::setPalette(darkPalette());
    const QPalette light = lightPalette();
    QApplication::setPalette(desktops);

    const QColor text = light.color(group, textRole);
    const QColor fill = light.color(group, fillRole);
    QVERIFY2(qGray(fill.rgb()) >= lightGrey || fillRole == QPalette::Highlight,
             qPrintable(fill.name()));
    // The contrast that the web's accessibility guidelines ask of normal text.
    const double ratio = contrast(text, fill);
    QVERIFY2(ratio >= 4.5,
             qPrintable(
                 QString("%1 on %2: %3 to 1").arg(text.name(), fill.name()).arg(ratio, 0, 'f', 2)));
    if (group == QPalette::Disabled && textRole != QPalette::PlaceholderText &&
        textRole != QPalette::Link && textRole != QPalette::ToolTipText) {
        // Greyed: weaker than the enabled text, so a disabled control looks disabled.
        QVERIFY(ratio < contrast(light.color(QPalette::Active, textRole),
                                 light.color(QPalette::Active, fillRole)));
    }
}

namespace {

// The parts of a control that a learner must see to use it.
enum class Part { Handle, GrooveBefore, GrooveAfter, RadioMark, RadioDot };

// A part as drawn in the window's picture, in device pixels: its area and what lies behind it.
struct Drawn {
    QRect area;
    QRgb behind = 0;
};

QRect deviceRect(const QImage& image, QWidget* form, QWidget* w, const QRect& r) {
    const qreal d = image.devicePixelRatio();
    const QRectF logical(QPointF(w->mapTo(form, r.topLeft())), QSizeF(r.size()));
    return QRectF(logical.topLeft() * d, logical.size() * d).toAlignedRect() & image.rect();
}

// The commonest colour of an area: the fill that a control is drawn on.
QRgb commonest(const QImage& image, const QRect& area) {
    return inkIn(area, [&](int x, int y) { return image.pixel(x, y) | 0xFF000000; }).fill;
}

double contrast(QColor a, QColor b);

// The best contrast against what lies behind along each line of an area, rows or columns; the
// weakest line counts, so a part stands out only if it does so over its whole extent.
double weakestLine(const QImage& image, const QRect& area, QRgb behind, Qt::Orientation lines) {
    const bool rows = lines == Qt::Horizontal;
    double weakest = 21;
    for (int i = 0; i < (rows ? area.height() : area.width()); ++i) {
        double best = 1;
        for (int j = 0; j < (rows ? area.width() : area.height()); ++j) {
            const QPoint p =
                rows ? QPoint(area.x() + j, area.y() + i) : QPoint(area.x() + i, area.y() + j);
            best = std::max(best, contrast(QColor(image.pixel(p)), QColor(behind)));
        }
        weakest = std::min(weakest, best);
    }
    return weakest;
}

// How far a part of the window's controls stands out from what lies behind it.
double standing(TForm2& form, Part part) {
    const QImage image = form.grab().toImage();
    // Clear of the rounded ends of the groove and of the shadow of the handle.
    const int inset = int(std::ceil(4 * image.devicePixelRatio()));
    if (part == Part::RadioMark || part == Part::RadioDot) {
        auto indicator = [&](RadioButton* radio) {
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect r =
                radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            return deviceRect(image, &form, radio, r);
        };
        const QRect mark = indicator(form.RadioButton1); // unchecked
        if (part == Part::RadioDot) {
            // What tells the checked button from the unchecked one: pixel by pixel, the contrast
            // that a spot a third of the mark across reaches at least.
            const QRect dot = indicator(form.RadioButton2);
            QList<double> differences;
            for (int y = 0; y < std::min(mark.height(), dot.height()); ++y) {
                for (int x = 0; x < std::min(mark.width(), dot.width()); ++x) {
                    differences << contrast(QColor(image.pixel(dot.topLeft() + QPoint(x, y))),
                                            QColor(image.pixel(mark.topLeft() + QPoint(x, y))));
                }
            }
            std::ranges::sort(differences, std::greater{});
            const int spot = mark.width() / 3;
            return differences.value(spot * spot - 1, 1.0);
        }
        const QRgb behind = commonest(
            image, deviceRect(image, &form, form.RadioButton1, form.RadioButton1->rect()));
        // The ring's rows through its middle half.
        const QRect middle = mark.adjusted(0, mark.height() / 4, 0, -mark.height() / 4);
        return weakestLine(image, middle, behind, Qt::Horizontal);
    }
    TrackBar* slider = form.TrackBar1;
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    auto sub = [&](QStyle::SubControl control) {
        return deviceRect(
            image, &form, slider,
            slider->style()->subControlRect(QStyle::CC_Slider, &option, control, slider));
    };
    const QRect handle = sub(QStyle::SC_SliderHandle);
    const QRect groove = sub(QStyle::SC_SliderGroove);
    const QRect whole = deviceRect(image, &form, slider->parentWidget(), slider->geometry());
    const QRgb behind = commonest(image, whole);
    switch (part) {
    case Part::Handle:
        return weakestLine(image, handle.adjusted(0, handle.height() / 4, 0, -handle.height() / 4),
                           behind, Qt::Horizontal);
    case Part::GrooveBefore:
        return weakestLine(image,
                           QRect(QPoint(groove.left() + inset, whole.top()),
                                 QPoint(handle.left() - inset, whole.bottom())),
                           behind, Qt::Vertical);
    default:
        return weakestLine(image,
                           QRect(QPoint(handle.right() + inset, whole.top()),
                                 QPoint(groove.right() - inset, whole.bottom())),
                           behind, Qt::Vertical);
    }
}

} // namespace

Q_DECLARE_METATYPE(Part)

void TestLook::controlsStandOutUnderEveryStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<Part>("part");

    // The styles of the packages that bring them, whether installed or not, and any other.
    QStringList styles{"Fusion",
                       "Windows",
                       "Adwaita",
                       "Adwaita-Dark",
                       "Adwaita-HighContrast",
                       "Adwaita-HighContrastInverse",
                       "HighContrast",
                       "HighContrastInverse",
                       "qt6ct-style"};
    for (const QString& key : QStyleFactory::keys()) {
        if (!styles.contains(key, Qt::CaseInsensitive)) {
            styles << key;
        }
    }
    const std::pair<const char*, Part> parts[] = {{"slider handle", Part::Handle},
                                                  {"groove left of the handle", Part::GrooveBefore},
                                                  {"groove right of the handle", Part::GrooveAfter},
                                                  {"radio button's ring", Part::RadioMark},
                                                  {"radio button's dot", Part::RadioDot}};
    for (const QString& style : styles) {
        for (const auto& [name, part] : parts) {
            QTest::addRow("%s: %s", qPrintable(style), name) << style << part;
        }
    }
}

void TestLook::controlsStandOutUnderEveryStyle() {
    QFETCH(QString, style);
    QFETCH(Part, part);
    const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    const QDir themes(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes");
    if (!theme.isEmpty() && themes.entryList({"*" + theme + "*"}, QDir::Files).isEmpty()) {
        QSKIP(qPrintable("the platform theme " + theme + " is not installed"));
    }
    DesktopFixture fixture(Desktop::DarkStyleBefore, style);
    if (fixture.styleMissing()) {
        QSKIP(qPrintable(style + QString(" is not installed (") +
                         (style.startsWith("qt6ct") ? "package qt6ct" : "package adwaita-qt6") +
                         ")"));
    }
    const auto form = fixture.openWindow(true);
    const double ratio = standing(*form, part);
    qInfo("%s: %.2f to 1", qPrintable(form->TrackBar1->style()->name()), ratio);
    // What the web's accessibility guidelines ask of the parts of a control.
    QVERIFY2(ratio >= 3.0, qPrintable(QString("%1 to 1").arg(ratio, 0, 'f', 2)));
}

void TestLook::answerFieldsGreyTextStaysReadableWhenDisabled_data() {
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("darkStyle");
    addDesktopRows([](const QString& desktop, Desktop d, const QString& darkStyle) {
        QTest::newRow(qPrintable(desktop)) << d << darkStyle;
    });
}

void TestLook::answerFieldsGreyTextStaysReadableWhenDisabled() {
    QFETCH(Desktop, desktop);
    QFETCH(QString, darkStyle);
    DesktopFixture fixture(desktop, darkStyle);
    if (fixture.styleMissing()) {
        QSKIP("the Adwaita-Dark style (package adwaita-qt6) is not installed");
    }
    const auto form = fixture.openWindow(false);

    const Ink seen = inkIn(form->grab().toImage(), textArea(*form, form->Edit1));
    const QString what = QString("text %1 on %2").arg(hexColour(seen.ink), hexColour(seen.fill));
    QVERIFY2(qGray(seen.fill) >= lightGrey, qPrintable(what));
    QVERIFY2(contrast(QColor(seen.ink), QColor(seen.fill)) >= 4.5, qPrintable(what));
    QVERIFY2(!nearColour(seen.ink, black), qPrintable(what + ", wanted grey"));
}

namespace {

// The window's controls; the menus and message boxes it opens are windows of their own.
QList<QWidget*> controls(TForm2& form) {
    QList<QWidget*> all = form.findChildren<QWidget*>();
    all.removeIf([](const QWidget* w) { return w->isWindow(); });
    return all;
}

} // namespace

void TestLook::keepsTheShapesOfTheDesktopsStyle_data() {
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("darkStyle");
    QTest::addColumn<QString>("controlStyle"); // empty: the application's own

    addDesktopRows([](const QString& desktop, Desktop d, const QString& darkStyle) {
        // Adwaita-Dark has a light sibling; a style of no family gives way to Fusion.
        const QString light = darkStyle.isEmpty()         ? QString()
                              : darkStyle == nightButtons ? QString("Fusion")
                                                          : QString("Adwaita");
        QTest::newRow(qPrintable(desktop)) << d << darkStyle << light;
    });
}

void TestLook::keepsTheShapesOfTheDesktopsStyle() {
    QFETCH(Desktop, desktop);
    QFETCH(QString, darkStyle);
    QFETCH(QString, controlStyle);
    DesktopFixture fixture(desktop, darkStyle);
    if (fixture.styleMissing()) {
        QSKIP("the Adwaita-Dark style (package adwaita-qt6) is not installed");
    }

    const auto form = fixture.openWindow(true);

    for (QWidget* w : controls(*form)) {
        const QString what = w->objectName() + ": " + w->style()->name();
        if (controlStyle.isEmpty()) {
            QVERIFY2(w->style() == QApplication::style(), qPrintable(what));
        } else {
            QVERIFY2(w->style()->name().compare(controlStyle, Qt::CaseInsensitive) == 0,
                     qPrintable(what));
        }
    }
}

void TestLook::followsTheDesktopBackToALightStyle() {
    DesktopFixture fixture(Desktop::DarkStyleBefore, nightButtons);
    const auto form = fixture.openWindow(true);
    QVERIFY(form->Button1->style() != QApplication::style());

    QApplication::setStyle(QStyleFactory::create("Windows"));
    for (QWidget* w : controls(*form)) {
        QVERIFY2(w->style() == QApplication::style(), qPrintable(w->objectName()));
    }
}

void TestLook::answerFieldsMenuIsGerman_data() {
    QTest::addColumn<int>("position"); // among the menu's entries, separators left out
    QTest::addColumn<QString>("text"); // with its shortcut after a tab

    QTest::newRow("undo") << 0 << QString("&R\u00fcckg\u00e4ngig\tStrg+Z");
    QTest::newRow("redo") << 1 << QString("Wieder&herstellen\tStrg+Y");
    QTest::newRow("cut") << 2 << QString("&Ausschneiden\tStrg+X");
    QTest::newRow("copy") << 3 << QString("&Kopieren\tStrg+C");
    QTest::newRow("paste") << 4 << QString("Einf&\u00fcgen\tStrg+V");
    QTest::newRow("delete") << 5 << QString("L\u00f6schen");
    QTest::newRow("select all") << 6 << QString("Alles ausw\u00e4hlen\tStrg+A");
}

void TestLook::answerFieldsMenuIsGerman() {
    QFETCH(int, position);
    QFETCH(QString, text);
    if (!useGermanQtTexts()) {
        QSKIP("Qt's German texts (package qt6-translations-l10n) are not installed");
    }

    auto form = makeForm();
    const std::unique_ptr<QMenu> menu(form->Edit1->createStandardContextMenu());
    QStringList entries;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            entries << a->text();
        }
    }
    QCOMPARE(entries.size(), 7);
    QCOMPARE(entries[position], text);
}

void TestLook::messageBoxButtonsAreGerman_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");

    // "OK" is German too; the others show that the box's buttons are translated at all.
    QTest::newRow("OK") << QMessageBox::Ok << QString("OK");
    QTest::newRow("Close") << QMessageBox::Close << QString("Schlie\u00dfen");
    QTest::newRow("Cancel") << QMessageBox::Cancel << QString("Abbrechen");
}

void TestLook::messageBoxButtonsAreGerman() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    if (!useGermanQtTexts()) {
        QSKIP("Qt's German texts (package qt6-translations-l10n) are not installed");
    }

    QMessageBox box(QMessageBox::Critical, "Rechenfest", "", button);
    QCOMPARE(box.button(button)->text(), text);
}

void TestLook::answerFieldAsksForDigitsAndTakesAnything() {
    auto form = makeForm();
    show(*form);
    AnswerEdit* field = form->Edit1;
    const auto hints = Qt::InputMethodHints(field->inputMethodQuery(Qt::ImHints).toInt());
    // An on-screen keyboard opens on its digits, and digits reach the field one by one.
    QVERIFY(hints.testFlag(Qt::ImhPreferNumbers));
    QVERIFY(hints.testFlag(Qt::ImhNoPredictiveText));
    // Input methods may refuse whatever such hints do not allow.
    QVERIFY(!(hints &
              (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly)));

    // Text that is no number stays in the field, typed or pasted.
    field->setEnabled(true);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "abc");
    QCOMPARE(field->text(), QString("abc"));
    field->clear();
    QGuiApplication::clipboard()->setText("zw\u00f6lf");
    QTest::keySequence(field, QKeySequence::Paste);
    QCOMPARE(field->text(), QString("zw\u00f6lf"));
}

QTEST_MAIN(TestLook)
#include "test_look.moc"
