// What the window's start-up costs with the media backend started at once, and what it costs
// when the backend waits for the first reward. Each run is a fresh process, since the backend's
// libraries and audio connection are set up once per process.
#include "form_access.h"
#include "window/reward_player.h"
#include "window/tform2.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Reports the first paint of the window it watches.
class FirstPaint : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Times {
    double window = 0;    // from constructing the window to its first paint
    double process = 0;   // from entering main to the first paint
    double firstPlay = 0; // the first reward's play call, when the backend starts then
};

Times measureOnce(bool eager, const QElapsedTimer& sinceMain) {
    QTemporaryDir home;
    QElapsedTimer clock;
    clock.start();
    // What an eager window would build in its constructor.
    QMediaPlayer* player = nullptr;
    QAudioOutput* output = nullptr;
    if (eager) {
        player = new QMediaPlayer(qApp);
        output = new QAudioOutput(qApp);
        player->setAudioOutput(output);
    }
    TForm2 form;
    form.MediaPlayer1->setModule(QStringLiteral(RECHENFEST_SOUND_MODULE));
    TForm2Access::IniDateiName(form) = home.filePath("Rechenfest.ini");
    FirstPaint paint;
    form.installEventFilter(&paint);
    form.show();
    while (!paint.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Times t;
    t.window = double(clock.nsecsElapsed()) / 1e6;
    t.process = double(sinceMain.nsecsElapsed()) / 1e6;
    if (!eager) {
        clock.start();
        form.MediaPlayer1->play(QStringLiteral(RECHENFEST_SOUND_FILE));
        t.firstPlay = double(clock.nsecsElapsed()) / 1e6;
    }
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const char* what, const std::vector<double>& v) {
    std::printf("  %-34s median %8.1f ms   min %8.1f   max %8.1f\n", what, median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Window start-up with the media backend eager or lazy.");
    parser.addHelpOption();
    const QCommandLineOption runsOption("runs", "Processes per variant.", "n", "15");
    const QCommandLineOption childOption("child", "Measure once: lazy or eager.", "variant");
    parser.addOption(runsOption);
    parser.addOption(childOption);
    parser.process(app);

    if (parser.isSet(childOption)) {
        const Times t = measureOnce(parser.value(childOption) == "eager", sinceMain);
        std::printf("%.3f %.3f %.3f\n", t.window, t.process, t.firstPlay);
        return 0;
    }

    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::map<QString, std::vector<Times>> results;
    // Alternating keeps a slow spell of the machine from falling on one variant only.
    for (int i = 0; i < runs; ++i) {
        for (const char* variant : {"lazy", "eager"}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--child", variant});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::fprintf(stderr, "run %d (%s) failed:\n%s\n", i, variant,
                             child.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 3) {
                std::fprintf(stderr, "run %d (%s): unexpected output\n", i, variant);
                return 1;
            }
            results[variant].push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
        }
    }

    std::printf("start-up over %d fresh processes per variant, Qt %s, platform %s\n", runs,
                qVersion(), qPrintable(QGuiApplication::platformName()));
    for (const auto& [variant, times] : results) {
        std::vector<double> window, process, play;
        for (const Times& t : times) {
            window.push_back(t.window);
            process.push_back(t.process);
            play.push_back(t.firstPlay);
        }
        std::printf("%s backend:\n", qPrintable(variant));
        report("window built to first paint", window);
        report("main entered to first paint", process);
        if (variant == "lazy") {
            report("first reward's play call", play);
        }
    }
    return 0;
}
