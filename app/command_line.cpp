/*
 * Answers --help and --version before any window or display exists. The two Option records feed
 * both the parser, through toParserOption, and the help text, so an entry added to options shows
 * up in both. replyToCommandLine parses an argument list and returns the text together with
 * whether the program ends. answerCommandLine turns argv into that list with the local 8-bit
 * encoding, prints the reply and gives an exit code, or nullopt so that main opens the window.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <cstdio>

namespace {

struct Option {
    const char* shortName;
    const char* longName;
    const char* description;
};

constexpr Option help{"h", "help", "diese Hilfe zeigen und beenden"};
constexpr Option version{"v", "version", "die Version zeigen und beenden"};
// The order of this array is the order in which the options are registered and listed in the help
// text.
constexpr std::array options{help, version};

QCommandLineOption toParserOption(const Option& option) {
    return QCommandLineOption({option.shortName, option.longName}, option.description);
}

QString helpText(const QString& program) {
    QString text = QString("Aufruf: %1 [Option]\n"
                           "Rechenfest, der Kopfrechentrainer: Einmaleins und Addition in "
                           "Versuchen von 60 Sekunden.\n"
                           "Ohne Option öffnet sich das Fenster; weitere Angaben werden "
                           "übergangen.\n\nOptionen:\n")
                       .arg(program);
    for (const Option& option : options) {
        // leftJustified(8) pads the long name so the descriptions line up: "help" becomes "help"
        // plus four spaces, and "version" gets one space.
        text += QString("  -%1, --%2  %3\n")
                    .arg(option.shortName, QString(option.longName).leftJustified(8),
                         option.description);
    }
    text += "\nMehr dazu: man rechenfest\n";
    return text;
}

} // namespace

CommandLineReply replyToCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return {};
    }
    QCommandLineParser parser;
    // "-reverse" and "-stylesheet" are Qt's options, not bundles of -v and -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& option : options) {
        parser.addOption(toParserOption(option));
    }
    // Unknown options are no error: Qt takes its own, and the rest never mattered.
    (void)parser.parse(arguments);
    // Help is checked first, so "-h -v" prints only the help text.
    if (parser.isSet(help.longName)) {
        // Only the file name of the program path is shown, so "/usr/bin/rechenfest" appears as
        // "rechenfest".
        return {helpText(QFileInfo(arguments.first()).fileName()), true};
    }
    if (parser.isSet(version.longName)) {
        return {QString("Rechenfest %1\n").arg(RECHENFEST_VERSION), true};
    }
    return {};
}

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLineReply reply = replyToCommandLine(arguments);
    if (!reply.endsProgram) {
        return std::nullopt;
    }
    std::fputs(reply.text.toLocal8Bit().constData(), stdout);
    // A flush that fails, as on a closed standard output, gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
