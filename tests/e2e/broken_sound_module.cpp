// Reward-sound modules as a broken installation leaves them: one that needs a function the
// installed libraries lack, one built for another version of the program. The program must refuse
// both before any of their code runs.
#include "sound/reward_sound_module.h"

#include <cstdio>

#ifdef RECHENFEST_NEEDS_A_MISSING_FUNCTION
// No library on the system defines it, as a newer Qt's function is missing from an older Qt.
extern "C" void rechenfest_function_the_installed_qt_lacks();
#endif

int RECHENFEST_SOUND_VERSION_ENTRY() {
#ifdef RECHENFEST_OTHER_VERSION
    return rechenfest::sound::moduleVersion + 1;
#else
    return rechenfest::sound::moduleVersion;
#endif
}

rechenfest::sound::RewardSound* RECHENFEST_SOUND_CREATE_ENTRY(QObject*) {
#ifdef RECHENFEST_NEEDS_A_MISSING_FUNCTION
    rechenfest_function_the_installed_qt_lacks();
#endif
    std::fputs(RECHENFEST_BROKEN_MODULE_RAN "\n", stderr);
    return nullptr;
}
