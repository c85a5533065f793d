// The calculation mode: the radio buttons decide the operator sign and the sliders' range.
#include "window/tform2.h"

#include "core/arithmetic.h"
#include "window/display_values.h"

namespace {

void setMaxima(QSlider* first, QSlider* second, const rechenfest::Mode& mode) {
    first->setMaximum(mode.sliderMaximum);
    second->setMaximum(mode.sliderMaximum);
}

void showSign(QLabel* sign, const rechenfest::Mode& mode) {
    sign->setText(toQString(mode.sign));
}

} // namespace

void TForm2::RadioButton1Change() {
    Rectangle1->setFillColor(fillWhite);
    if (RadioButton1->isChecked()) {
        showSign(mal, rechenfest::additionMode);
        setMaxima(TrackBar1, TrackBar2, rechenfest::additionMode);
    }
    if (RadioButton2->isChecked()) {
        showSign(mal, rechenfest::multiplicationMode);
        setMaxima(TrackBar1, TrackBar2, rechenfest::multiplicationMode);
    }
    nameAnswerField();
    // Lowering a maximum may have pulled a value down, which the links do not show.
    showSliderValues();
}

void TForm2::RadioButton2Click() {
    if (RadioButton2->isChecked()) {
        showSign(mal, rechenfest::multiplicationMode);
    }
    nameAnswerField();
}

void TForm2::GroupBox1Click() {
    if (RadioButton1->isChecked()) {
        showSign(mal, rechenfest::additionMode);
    }
    if (RadioButton2->isChecked()) {
        showSign(mal, rechenfest::multiplicationMode);
    }
    nameAnswerField();
}

void TForm2::showSliderValues() {
    Label2->setText(decimalString(TrackBar1->value()));
    Label4->setText(decimalString(TrackBar2->value()));
}
