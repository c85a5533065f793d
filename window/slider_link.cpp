#include "window/slider_link.h"

#include "core/number_text.h"
#include "window/display_values.h"
#include "window/widgets.h"

SliderLink::SliderLink(TrackBar* control, QLabel* component, QObject* parent) : QObject(parent) {
    // On activation the label's text is carried into the slider once.
    if (const auto value = rechenfest::textToInt(component->text().toStdU16String())) {
        control->setValue(*value);
    }
    connect(control, &TrackBar::userValueChanged, component,
            [component](int value) { component->setText(decimalString(value)); });
}
