// The calculation mode: the radio buttons decide the operator sign and the sliders' range.
#include "window/tform2.h"

#include "window/display_values.h"

namespace {

constexpr int additionMax = 100;
constexpr int multiplicationMax = 20;

void setMaxima(QSlider* first, QSlider* second, int maximum) {
    first->setMaximum(maximum);
    second->setMaximum(maximum);
}

} // namespace

void TForm2::RadioButton1Change() {
    Rectangle1->setFillColor(fillWhite);
    if (RadioButton1->isChecked()) {
        mal->setText("+");
        setMaxima(TrackBar1, TrackBar2, additionMax);
    }
    if (RadioButton2->isChecked()) {
        mal->setText("x");
        setMaxima(TrackBar1, TrackBar2, multiplicationMax);
    }
    nameAnswerField();
    // Lowering a maximum may have pulled a value down, which the links do not show.
    Label2->setText(decimalString(TrackBar1->value()));
    Label4->setText(decimalString(TrackBar2->value()));
}

void TForm2::RadioButton2Click() {
    if (RadioButton2->isChecked()) {
        mal->setText("x");
    }
    nameAnswerField();
}

void TForm2::GroupBox1Click() {
    if (RadioButton1->isChecked()) {
        mal->setText("+");
    }
    if (RadioButton2->isChecked()) {
        mal->setText("x");
    }
    nameAnswerField();
}
