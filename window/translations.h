#pragma once

// Qt's own texts that the learner may see, such as the answer field's menu and the buttons of a
// message box, in German like the rest of the window, whatever language the system is set to.
// False where Qt's German texts are not installed; Qt's English ones stay then.
bool useGermanQtTexts();
