#pragma once

#include <QPalette>

class QWidget;

// The light desktop look that the layout's colours are chosen for: every role of every colour
// group, with the window and button fill of the panels and greyed, still readable disabled texts.
QPalette lightPalette();

// Gives the window that palette for good: a dark style, platform theme or colour scheme, set
// before or after, changes neither the window nor the controls that inherit from it.
void keepLightLook(QWidget* window);
