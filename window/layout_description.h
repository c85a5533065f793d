#pragma once

class QWidget;

// Applies what the window's .ui file stores beyond Qt's own properties: the edge alignment
// ("align", "margins", "fixedHeight") that places each control in its parent on every resize,
// and the text attributes ("textSize" in pixels, "bold", "fontColor"). The window's
// "styleTextSize" is the size of every other text at the desktop's standard font; those texts
// follow the learner's desktop font in proportion, and the controls, rows and window that hold
// them grow until each has its room.
void applyLayoutDescription(QWidget* window);

// One alignment pass over the aligned children of a parent, as a resize runs it.
void realignChildren(QWidget* parent);
