#include "window/layout_description.h"

#include "core/alignment.h"

#include <QColor>
#include <QEvent>
#include <QWidget>

namespace {

using rechenfest::AlignedChild;

rechenfest::Margins marginsOf(const QWidget* w) {
    const QStringList parts = w->property("margins").toString().split(',');
    if (parts.size() != 4) {
        return {};
    }
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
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

} // namespace

void realignChildren(QWidget* parent) {
    const QList<QWidget*> widgets = alignedChildren(parent);
    if (widgets.isEmpty()) {
        return;
    }
    std::vector<AlignedChild> children;
    children.reserve(widgets.size());
    for (QWidget* w : widgets) {
        AlignedChild c;
        c.align = rechenfest::alignFromName(w->property("align").toString().toStdString());
        const QRect g = w->geometry();
        c.bounds = {g.x(), g.y(), g.width(), g.height()};
        c.margins = marginsOf(w);
        c.fixedHeight = w->property("fixedHeight").toBool();
        if (c.fixedHeight) {
            c.bounds.height = w->sizeHint().height();
        }
        children.push_back(c);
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
    for (QWidget* w : all) {
        applyTextAttributes(w);
    }
    for (QWidget* w : all) {
        if (!alignedChildren(w).isEmpty()) {
            w->installEventFilter(filter);
            realignChildren(w);
        }
    }
}
