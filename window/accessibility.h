#pragma once

#include <QString>

// Lets screen readers read the window's live content: the problem on show as words ("7 mal 8")
// and each result label as its meaning followed by what it shows ("Restzeit: 37 s"); messages
// of the drill are spoken through notifications (announcer.h).
void installAccessibility();

// The problem as it is spoken: "7 mal 8", or "7 plus 8" when the sign is "+".
QString problemInWords(const QString& first, const QString& sign, const QString& second);

// A label is read as its meaning and what it shows, once: a label whose text begins with the
// word its meaning begins with ("Bester Versuch", "Durchschnitt 7 bei 1 Versuchen") names itself.
QString labelWithMeaning(const QString& meaning, const QString& shown);
