/*
 * Gives screen readers spoken names for the window's problem area, result labels and announcement
 * widgets. installAccessibility registers a factory with Qt once, and Qt consults it for each
 * object. The factory chooses an interface by class: FillRect gets ProblemAccessible, TrimmedLabel
 * gets ResultAccessible, and Announcement gets a plain notification. The two custom interfaces
 * change only the Name text. They rebuild it on every query from the widgets' current texts
 * through problemInWords and labelWithMeaning.
 */
#include "window/accessibility.h"

#include "core/arithmetic.h"
#include "window/announcer.h"
#include "window/display_values.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QAccessibleWidget>

namespace {

// The problem area is read as the problem itself, in words.
class ProblemAccessible : public QAccessibleWidget {
  public:
    explicit ProblemAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        // The problem's texts are on the main form, reached through the area's top-level window;
        // outside a TForm2 the default name stays.
        const auto* form = qobject_cast<const TForm2*>(widget()->window());
        if (!form) {
            return QAccessibleWidget::text(t);
        }
        return problemInWords(form->multi1->text(), form->mal->text(), form->multi2->text());
    }
};

// A result label is read as its meaning followed by the value it shows right now.
class ResultAccessible : public QAccessibleWidget {
  public:
    explicit ResultAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        // The factory makes this interface only for TrimmedLabel objects, which this cast treats
        // as QLabel.
        const auto* label = static_cast<const QLabel*>(widget());
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        return labelWithMeaning(label->accessibleName(), label->text());
    }
};

// Qt asks once for each class of the object's ancestry; the most derived is asked first.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
    if (auto* area = qobject_cast<FillRect*>(object)) {
        return new ProblemAccessible(area);
    }
    if (auto* label = qobject_cast<TrimmedLabel*>(object)) {
        return new ResultAccessible(label);
    }
    if (auto* voice = qobject_cast<Announcement*>(object)) {
        return new QAccessibleWidget(voice, QAccessible::Notification);
    }
    // Null leaves every other object to Qt's own interfaces.
    return nullptr;
}

} // namespace

QString problemInWords(const QString& first, const QString& sign, const QString& second) {
    // Any sign other than the addition sign selects modeOf(true), so an unexpected sign is not
    // read as addition.
    const rechenfest::Mode& mode =
        rechenfest::modeOf(sign != toQString(rechenfest::additionMode.sign));
    return QString("%1 %2 %3").arg(first, toQString(mode.spokenSign), second);
}

QString labelWithMeaning(const QString& meaning, const QString& shown) {
    const QString firstWord = meaning.section(' ', 0, 0);
    // With meaning "Bester Versuch" and shown "Bester Versuch: 12", "Bester" is followed by a
    // space, so shown is returned alone; "Besteres" would not count.
    const bool namesItself = shown.startsWith(firstWord) && (shown.size() == firstWord.size() ||
                                                             !shown[firstWord.size()].isLetter());
    if (meaning.isEmpty() || namesItself) {
        return shown;
    }
    return meaning + ": " + shown;
}

void installAccessibility() {
    // The function-local static runs its initialiser once, so repeated calls register the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
