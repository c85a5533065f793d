#pragma once

#include <QtGlobal>

// While it lives, the fatal error that Qt raises when its platform cannot start, as without a
// display to reach, ends the program with a plain German message and exit code 1 instead of an
// abort. Meant only for making the application object.
class NoDisplayExit {
  public:
    NoDisplayExit();
    ~NoDisplayExit();
    NoDisplayExit(const NoDisplayExit&) = delete;
    NoDisplayExit& operator=(const NoDisplayExit&) = delete;
};
