#include "window/accessibility.h"

#include "window/widgets.h"

#include <QAccessibleWidget>

namespace {

QString labelText(const QWidget* parent, const char* name) {
    const auto* label = parent->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

// The problem area is read as the problem itself, in words.
class ProblemAccessible : public QAccessibleWidget {
  public:
    explicit ProblemAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        return problemInWords(labelText(widget(), "multi1"), labelText(widget(), "mal"),
                              labelText(widget(), "multi2"));
    }
};

// A result label is read as its meaning followed by the value it shows right now.
class ResultAccessible : public QAccessibleWidget {
  public:
    explicit ResultAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(widget());
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        return labelWithMeaning(label->accessibleName(), label->text());
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) {
        return nullptr;
    }
    if (className == QLatin1String("FillRect")) {
        return new ProblemAccessible(w);
    }
    if (className == QLatin1String("TrimmedLabel")) {
        return new ResultAccessible(w);
    }
    if (className == QLatin1String("Announcement")) {
        return new QAccessibleWidget(w, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

QString problemInWords(const QString& first, const QString& sign, const QString& second) {
    return QString("%1 %2 %3").arg(first, sign == "+" ? "plus" : "mal", second);
}

QString labelWithMeaning(const QString& meaning, const QString& shown) {
    const QString firstWord = meaning.section(' ', 0, 0);
    const bool namesItself = shown.startsWith(firstWord) && (shown.size() == firstWord.size() ||
                                                             !shown[firstWord.size()].isLetter());
    if (meaning.isEmpty() || namesItself) {
        return shown;
    }
    return meaning + ": " + shown;
}

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
