#include "window/layout_description.h"

#include "core/alignment.h"
#include "window/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace {

using rechenfest::Align;
using rechenfest::AlignedChild;
using rechenfest::Extent;

// The desktop's standard font, 9 points at 96 dots per inch, in pixels: at that font the style's
// texts have the size that the layout gives them.
constexpr double standardFontPixels = 12.0;

rechenfest::Margins marginsOf(const QWidget* w) {
    const QStringList parts = w->property("margins").toString().split(',');
    if (parts.size() != 4) {
        return {};
    }
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

Align alignOf(const QWidget* w) {
    return rechenfest::alignFromName(w->property("align").toString().toStdString());
}

QList<QWidget*> alignedChildren(const QWidget* parent) {
    QList<QWidget*> result;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->property("align").isValid()) {
            result << w;
        }
    }
    return result;
}

class AlignOnResize : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            realignChildren(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

// The learner's desktop font in logical pixels.
double desktopFontPixels(const QWidget* window) {
    const QFont f = QApplication::font();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * window->logicalDpiY() / 72.0;
}

// The style's text size: the layout's at the standard font, in proportion to the desktop's.
void applyStyleTextSize(QWidget* window) {
    const QVariant size = window->property("styleTextSize");
    if (!size.isValid()) {
        return;
    }
    QFont f = window->font();
    const double scale = desktopFontPixels(window) / standardFontPixels;
    f.setPixelSize(std::max(1, int(std::lround(size.toInt() * scale))));
    window->setFont(f);
}

void applyTextAttributes(QWidget* w) {
    const QVariant size = w->property("textSize");
    const QVariant bold = w->property("bold");
    if (size.isValid() || bold.isValid()) {
        QFont f = w->font();
        if (size.isValid()) {
            f.setPixelSize(size.toInt());
        }
        if (bold.isValid()) {
            f.setBold(bold.toBool());
        }
        w->setFont(f);
    }
    const QVariant color = w->property("fontColor");
    if (color.isValid()) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, color.value<QColor>());
        p.setColor(QPalette::Text, color.value<QColor>());
        w->setPalette(p);
    }
}

AlignedChild alignedChild(const QWidget* w) {
    AlignedChild c;
    c.align = alignOf(w);
    const QRect g = w->geometry();
    c.bounds = {g.x(), g.y(), g.width(), g.height()};
    c.margins = marginsOf(w);
    c.fixedHeight = w->property("fixedHeight").toBool();
    if (c.fixedHeight) {
        c.bounds.height = w->sizeHint().height();
    }
    return c;
}

bool keepsWidth(Align a) {
    return a == Align::Left || a == Align::Right || a == Align::MostLeft || a == Align::MostRight ||
           a == Align::Center;
}

bool keepsHeight(Align a) {
    return a == Align::Top || a == Align::Bottom || a == Align::MostTop || a == Align::MostBottom ||
           a == Align::Center;
}

// The size the layout gives a control, before any text made it grow.
QSize storedSize(QWidget* w) {
    if (!w->property("storedSize").isValid()) {
        w->setProperty("storedSize", w->size());
    }
    return w->property("storedSize").toSize();
}

// Whether a control's text takes the style's size, having none of its own.
bool hasStyleText(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property("textSize").isValid()) {
            return false;
        }
    }
    return true;
}

// The height of a label's text wrapped at its words to a width.
int wrappedHeight(const QLabel* label, int width) {
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines * label->fontMetrics().height();
}

// What a control's own text, or a slider's fixed height, needs; nothing for a text whose size the
// layout gives, since the layout's sizes are made for it.
Extent contentNeed(QWidget* w, double scale) {
    if (w->property("fixedHeight").toBool()) {
        return {w->minimumSizeHint().width(), w->sizeHint().height()};
    }
    if (!hasStyleText(w)) {
        return {};
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // Value labels change their texts: room in proportion to the layout's.
        const int width = int(std::ceil(storedSize(w).width() * scale));
        return {width, wrappedHeight(label, width)};
    }
    if (qobject_cast<const QAbstractButton*>(w)) {
        return {w->sizeHint().width(), w->sizeHint().height()};
    }
    if (const auto* box = qobject_cast<const GroupBox*>(w)) {
        // The buttons inside are centred in the box's whole height, clear of its title above.
        const QRect title = box->titleRect();
        int tallest = 0;
        for (const QWidget* c : alignedChildren(box)) {
            // What a radio button draws: its text beside its mark.
            const int mark =
                c->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, c);
            tallest = std::max({tallest, c->fontMetrics().height(), mark});
        }
        return {title.right() + 1, 2 * (title.bottom() + 1) + tallest};
    }
    return {};
}

// Makes the size that a control's alignment keeps at least what it needs, from its stored size,
// at the edge it hangs from.
void growKeptSize(QWidget* w, Extent need) {
    const Align a = alignOf(w);
    const QSize stored = storedSize(w);
    const int width = keepsWidth(a) ? std::max(stored.width(), need.width) : w->width();
    const int height = keepsHeight(a) ? std::max(stored.height(), need.height) : w->height();
    QRect g = w->geometry();
    const bool fromRight = a == Align::Right || a == Align::MostRight;
    const bool fromBottom = a == Align::Bottom || a == Align::MostBottom;
    g.setLeft(fromRight ? g.right() + 1 - width : g.left());
    g.setTop(fromBottom ? g.bottom() + 1 - height : g.top());
    w->setGeometry(g.x(), g.y(), width, height);
}

// Grows what the alignment keeps of a control and of its aligned children until every text of
// the style's size has its room; gives what the control then needs of its parent.
Extent fitToTexts(QWidget* w, double scale) {
    Extent need = contentNeed(w, scale);
    const QList<QWidget*> widgets = alignedChildren(w);
    std::vector<AlignedChild> children;
    std::vector<Extent> needs;
    for (QWidget* c : widgets) {
        needs.push_back(fitToTexts(c, scale));
        growKeptSize(c, needs.back());
        children.push_back(alignedChild(c));
    }
    const Extent inner = rechenfest::neededExtent(children, needs);
    return {std::max(need.width, inner.width), std::max(need.height, inner.height)};
}

// The window grows by what its rows grew, so that the answer row keeps its height, and at least
// to what its controls need.
void fitWindowToTexts(QWidget* window) {
    const QVariant size = window->property("styleTextSize");
    if (!size.isValid()) {
        return;
    }
    const double scale = window->font().pixelSize() / size.toDouble();
    QSize before;
    QSize after;
    for (QWidget* c : alignedChildren(window)) {
        const Align a = alignOf(c);
        before += QSize(keepsWidth(a) ? c->width() : 0, keepsHeight(a) ? c->height() : 0);
    }
    const Extent need = fitToTexts(window, scale);
    for (QWidget* c : alignedChildren(window)) {
        const Align a = alignOf(c);
        after += QSize(keepsWidth(a) ? c->width() : 0, keepsHeight(a) ? c->height() : 0);
    }
    window->resize((window->size() + after - before).expandedTo({need.width, need.height}));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        realignChildren(w);
    }
    realignChildren(window);
}

// The learner may choose another desktop font while the window is open.
class FollowDesktopFont : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationFontChange) {
            auto* window = static_cast<QWidget*>(watched);
            applyStyleTextSize(window);
            fitWindowToTexts(window);
        }
        return false;
    }
};

} // namespace

void realignChildren(QWidget* parent) {
    const QList<QWidget*> widgets = alignedChildren(parent);
    if (widgets.isEmpty()) {
        return;
    }
    std::vector<AlignedChild> children;
    children.reserve(widgets.size());
    for (QWidget* w : widgets) {
        children.push_back(alignedChild(w));
    }
    rechenfest::alignChildren(parent->width(), parent->height(), children);
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const auto& b = children[std::size_t(i)].bounds;
        widgets[i]->setGeometry(b.x, b.y, b.width, b.height);
    }
}

void applyLayoutDescription(QWidget* window) {
    auto* filter = new AlignOnResize(window);
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    applyStyleTextSize(window);
    for (QWidget* w : all) {
        applyTextAttributes(w);
    }
    for (QWidget* w : all) {
        if (!alignedChildren(w).isEmpty()) {
            w->installEventFilter(filter);
        }
    }
    fitWindowToTexts(window);
    window->installEventFilter(new FollowDesktopFont(window));
}
