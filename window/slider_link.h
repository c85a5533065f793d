#pragma once

#include <QObject>

class QLabel;
class TrackBar;

// Shows a slider's value in its value label whenever the user moves the slider. Changes made by
// code are not followed: the code that makes them writes the label itself.
class SliderLink : public QObject {
    Q_OBJECT
  public:
    SliderLink(TrackBar* control, QLabel* component, QObject* parent);
};
