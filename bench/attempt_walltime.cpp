// How long one attempt without answers lasts on the wall clock, from the click on the start
// button to the tick that ends it. The countdown counts ticks, not seconds, so anything that
// delays the ticks stretches the attempt; with nothing blocking it must stay close to 60 s.
#include "form_access.h"
#include "window/tform2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double lowest = 60.0;
constexpr double highest = 60.1;

} // namespace

int main(int argc, char* argv[]) {
    // The attempt needs no screen; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Times whole attempts without answers in the real window and real timer.");
    parser.addHelpOption();
    const QCommandLineOption attemptsOption("attempts", "Number of attempts, one after another.",
                                            "n", "1");
    parser.addOption(attemptsOption);
    parser.process(app);
    const int attempts = std::max(1, parser.value(attemptsOption).toInt());

    QTemporaryDir home;
    TForm2 form;
    TForm2Access::IniDateiName(form) = home.filePath("Rechenfest.ini");
    form.show();

    QElapsedTimer clock;
    std::vector<double> seconds;
    int ticks = 0;
    // Connected after the window's own handler, so it sees each tick's outcome.
    QObject::connect(form.Timer1, &QTimer::timeout, &form, [&] {
        ++ticks;
        if (form.Button1->text() == QStringLiteral("JETZT WIRD GERECHNET!")) {
            return;
        }
        const double s = double(clock.nsecsElapsed()) / 1e9;
        seconds.push_back(s);
        std::printf("attempt %zu: %.4f s, %d ticks\n", seconds.size(), s, ticks);
        std::fflush(stdout);
        if (int(seconds.size()) == attempts) {
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(0, &form, [&] {
            ticks = 0;
            clock.start();
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
    });
    QTimer::singleShot(0, &form, [&] {
        std::printf("%d attempt(s) of 60 ticks, Qt %s, platform %s; expect %.1f to %.1f s\n",
                    attempts, qVersion(), qPrintable(QGuiApplication::platformName()), lowest,
                    highest);
        std::fflush(stdout);
        clock.start();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    app.exec();

    const bool allInRange = std::all_of(seconds.begin(), seconds.end(),
                                        [](double s) { return s >= lowest && s < highest; });
    std::printf("%s\n", allInRange ? "within range" : "OUT OF RANGE");
    return allInRange ? 0 : 1;
}
