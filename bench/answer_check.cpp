// How long the answer check holds the UI thread for one keystroke. Every change of the answer
// field is judged at once, so a keystroke that takes longer than a frame would make typing stutter.
// The feedback pause is left out; letting pending events run is real, so the drawing of the
// feedback is part of what a right or wrong answer costs.
#include "form_access.h"
#include "window/tform2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double frameMicroseconds = 1e6 / 60.0;

// On a busy machine the wall clock also counts the time other processes held the CPU; the
// thread's own CPU time does not, so both are kept.
double threadCpuMicroseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
#else
    return 0;
#endif
}

struct Sample {
    double wall;
    double cpu;
};

// From sending the key press until the field and its check have returned.
Sample timedKeystroke(QWidget* field, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMicroseconds();
    QApplication::sendEvent(field, &press);
    const double cpu = threadCpuMicroseconds() - cpuBefore;
    const Sample us{double(clock.nsecsElapsed()) / 1e3, cpu};
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    // The learner types slower than the window draws: each keystroke meets an idle window.
    QCoreApplication::processEvents();
    return us;
}

Sample digitKeystroke(QWidget* field, QChar digit) {
    return timedKeystroke(field, Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
}

struct Series {
    const char* name;
    std::vector<Sample> us;
};

double percentile(const std::vector<Sample>& samples, double Sample::*clock, double p) {
    std::vector<double> sorted;
    for (const Sample& s : samples) {
        sorted.push_back(s.*clock);
    }
    std::sort(sorted.begin(), sorted.end());
    const auto rank = std::size_t(std::ceil(p * double(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption keystrokesOption("keystrokes", "Digits to type (default 10000).", "N",
                                              "10000");
    parser.addOption(keystrokesOption);
    parser.process(application);
    const int keystrokes = std::max(parser.value(keystrokesOption).toInt(), 100);

    QTemporaryDir home;
    TForm2 form;
    TForm2Access::IniDateiName(form) = home.filePath("Rechenfest.ini");
    form.setPause([](int) {});
    form.setPlaySound([](const QString&) {});
    form.TrackBar1->setValue(20);
    form.TrackBar2->setValue(20);
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    form.Edit1->setFocus(Qt::TabFocusReason);
    form.Neuerechnung();

    Series waiting{"digit that waits", {}};
    Series right{"right answer", {}};
    Series wrong{"wrong answer", {}};
    Series longField{"10,000-char field", {}};

    // Every fourth problem is answered with one more than its result: the digits before the last
    // are smaller than the result and wait, the last one makes the answer wrong.
    for (int problem = 0; int(waiting.us.size() + right.us.size() + wrong.us.size()) < keystrokes;
         ++problem) {
        const int result = form.multi1->text().toInt() * form.multi2->text().toInt();
        const bool answerWrong = problem % 4 == 3;
        const QString answer = QString::number(answerWrong ? result + 1 : result);
        for (qsizetype i = 0; i < answer.size(); ++i) {
            const Sample us = digitKeystroke(form.Edit1, answer[i]);
            const bool last = i + 1 == answer.size();
            (last ? (answerWrong ? wrong : right) : waiting).us.push_back(us);
        }
    }

    // A pasted text that is no number stays in the field; every keystroke reads all of it again.
    form.Edit1->setText(QString(10000, QLatin1Char('1')));
    for (int i = 0; i < 500; ++i) {
        longField.us.push_back(timedKeystroke(form.Edit1, Qt::Key_X, "x"));
        longField.us.push_back(timedKeystroke(form.Edit1, Qt::Key_Backspace, QString()));
    }

    std::printf("Answer check, one keystroke, %d digits typed (pause left out, pending events "
                "drawn for real), in microseconds\n\n",
                keystrokes);
    std::printf("%-20s %7s %12s %12s %12s %12s\n", "keystroke", "count", "wall median", "wall p99",
                "cpu median", "cpu p99");
    double worstCpuP99 = 0;
    double worstWallP99 = 0;
    for (const Series* s : {&waiting, &right, &wrong, &longField}) {
        const double wallP99 = percentile(s->us, &Sample::wall, 0.99);
        const double cpuP99 = percentile(s->us, &Sample::cpu, 0.99);
        worstWallP99 = std::max(worstWallP99, wallP99);
        worstCpuP99 = std::max(worstCpuP99, cpuP99);
        std::printf("%-20s %7zu %12.1f %12.1f %12.1f %12.1f\n", s->name, s->us.size(),
                    percentile(s->us, &Sample::wall, 0.5), wallP99,
                    percentile(s->us, &Sample::cpu, 0.5), cpuP99);
    }
    std::printf("\nMust stay far below one frame (16.7 ms = %.0f us). Worst p99: %.1f us of CPU "
                "time (%.1f%% of a frame), %.1f us of wall time (%.1f%%).\n",
                frameMicroseconds, worstCpuP99, 100.0 * worstCpuP99 / frameMicroseconds,
                worstWallP99, 100.0 * worstWallP99 / frameMicroseconds);
    std::printf("The wall time includes whatever else the machine ran meanwhile; the CPU time "
                "is the check's own.\n");
    return worstCpuP99 < frameMicroseconds ? 0 : 1;
}
