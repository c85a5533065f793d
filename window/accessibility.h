#pragma once

// Lets screen readers read the window's live content: the problem on show as words ("7 mal 8")
// and each result label as its meaning followed by what it shows ("Restzeit: 37 s").
void installAccessibility();
