#include "window/look.h"

#include "window/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <span>

namespace {

constexpr QRgb black = 0xFF000000;
constexpr QRgb white = 0xFFFFFFFF;
// Grey text on the panels' fill and on a white field, still at a contrast of 4.5 to 1.
constexpr QRgb disabledText = 0xFF6D6D6D;

struct RoleColour {
    QPalette::ColorRole role;
    QRgb colour;
};

// Roles that every group shares.
constexpr RoleColour common[] = {
    {QPalette::Window, Panel::fill},
    {QPalette::Button, Panel::fill},
    {QPalette::Light, white},
    {QPalette::Midlight, 0xFFE3E3E3},
    {QPalette::Mid, 0xFFA0A0A0},
    {QPalette::Dark, Panel::border},
    {QPalette::Shadow, 0xFF696969},
    {QPalette::BrightText, white},
    {QPalette::AlternateBase, 0xFFF7F7F7},
    {QPalette::ToolTipBase, 0xFFFFFFDC},
    {QPalette::ToolTipText, black},
    {QPalette::Link, 0xFF0000FF},
    {QPalette::LinkVisited, 0xFFFF00FF},
    {QPalette::HighlightedText, white},
};

constexpr RoleColour enabled[] = {
    {QPalette::WindowText, black},     {QPalette::Text, black},
    {QPalette::ButtonText, black},     {QPalette::Base, white},
    {QPalette::Highlight, 0xFF0067C0}, {QPalette::PlaceholderText, 0xFF767676},
};

// A disabled field takes the window's fill, as on the classic light desktops.
constexpr RoleColour disabled[] = {
    {QPalette::WindowText, disabledText}, {QPalette::Text, disabledText},
    {QPalette::ButtonText, disabledText}, {QPalette::Base, Panel::fill},
    {QPalette::Highlight, 0xFF767676},    {QPalette::PlaceholderText, disabledText},
};

void set(QPalette& palette, QPalette::ColorGroup group, std::span<const RoleColour> colours) {
    for (const RoleColour& c : colours) {
        palette.setColor(group, c.role, QColor::fromRgba(c.colour));
    }
}

// Whether a style draws a push button light when given the light palette: dark variants of some
// styles take their controls' colours from themselves, not from the palette.
bool drawsLight(QStyle* style) {
    QPushButton probe;
    probe.setStyle(style);
    probe.setPalette(lightPalette());
    probe.resize(64, 32);
    QImage image(probe.size(), QImage::Format_RGB32);
    probe.render(&image);
    constexpr int lightGrey = 0xC0;
    return qGray(image.pixel(image.rect().center())) >= lightGrey;
}

// The light member of a dark style's family ("Adwaita" for "Adwaita-Dark"), so that the window
// keeps the desktop's shapes; Fusion where the family has none.
QStyle* lightSibling(const QString& dark) {
    QStringList family;
    for (const QString& key : QStyleFactory::keys()) {
        if (key.size() < dark.size() && dark.startsWith(key, Qt::CaseInsensitive)) {
            family << key;
        }
    }
    // The closest relative first: "Adwaita-HighContrast" before "Adwaita".
    std::ranges::sort(family, std::greater{}, &QString::size);
    family << "Fusion";
    for (const QString& key : family) {
        if (QStyle* style = QStyleFactory::create(key)) {
            if (drawsLight(style)) {
                return style;
            }
            delete style;
        }
    }
    return nullptr;
}

// Styles and platform themes may hand the window a palette or a dark style later; the light look
// goes back at once.
class LookKeeper : public QObject {
  public:
    explicit LookKeeper(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::StyleChange:
            keepStyle();
            keepPalette();
            break;
        case QEvent::Polish:
            // Controls made after the window's own setup get its style too.
            if (own_) {
                useStyle(own_);
            }
            break;
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ThemeChange:
            keepPalette();
            break;
        default:
            break;
        }
        return false;
    }

    void keepPalette() {
        static const QPalette light = lightPalette();
        const QPalette now = window_->palette();
        if (now != light || now.resolveMask() != light.resolveMask()) {
            window_->setPalette(light);
        }
    }

    void keepStyle() {
        QStyle* application = QApplication::style();
        if (application == applicationStyle_) {
            return;
        }
        applicationStyle_ = application;
        QStyle* chosen = drawsLight(application) ? nullptr : lightSibling(application->name());
        if (chosen || own_) {
            QStyle* old = own_;
            own_ = chosen;
            if (own_) {
                // Outlives the window: its controls unpolish themselves with it when they go.
                own_->setParent(QCoreApplication::instance());
            }
            useStyle(own_);
            delete old;
        }
    }

  private:
    // Null: the application's style. The window itself keeps the application's, which draws
    // nothing of it but the palette's fill, so that it hears when that style changes.
    void useStyle(QStyle* style) {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            const bool own = w->testAttribute(Qt::WA_SetStyle);
            if (!w->isWindow() && (own ? w->style() != style : style != nullptr)) {
                w->setStyle(style);
            }
        }
    }

    QWidget* window_;
    // The application's style that the window's style was chosen for.
    QPointer<QStyle> applicationStyle_;
    QStyle* own_ = nullptr;
};

} // namespace

QPalette lightPalette() {
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        set(palette, group, common);
        set(palette, group, group == QPalette::Disabled ? disabled : enabled);
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Accent, palette.color(group, QPalette::Highlight));
    }
#endif
    return palette;
}

void keepLightLook(QWidget* window) {
    auto* keeper = new LookKeeper(window);
    keeper->keepStyle();
    keeper->keepPalette();
    window->installEventFilter(keeper);
}
