#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program says to its command line before any window exists: --help and --version are
// answered and end it; every other argument is left to Qt's own options or ignored.
struct CommandLineReply {
    QString text; // for standard output; empty when the window is to open
    bool endsProgram = false;
};

// arguments as the program got them, its own name first.
CommandLineReply replyToCommandLine(const QStringList& arguments);

// Prints the reply and gives the exit code when it ends the program. Needs no display.
std::optional<int> answerCommandLine(int argc, char* argv[]);
