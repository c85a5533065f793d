// Drives the real window for a long while with random learner input and watches whether the
// process keeps growing once it has warmed up.
#include "core/random.h"
#include "form_access.h"
#include "window/reward_player.h"
#include "window/tform2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The settings of one run, as filled in by parseOptions. The seed drives both the Soak's
// std::mt19937 and rechenfest::seedRandom. A growth of noiseKb or more makes main exit with 1.
struct Options {
    double minutes = 30.0;
    std::uint32_t seed = 20240607;
    double sampleSeconds = 0.0; // 0: once a minute, or every 10 s for short runs
    long long noiseKb = 256;
    bool sound = true;
    // When set, typeSomething never wipes the answer field, so its text can grow past
    // maxFieldSeen.
    bool fieldGrows = false;
};

// Sizes in kB, where -1 means not read. known() looks only at rssKb, because RSS and HWM come from
// the same file, while heapKb depends on glibc.
struct Memory {
    long long rssKb = -1;
    long long hwmKb = -1;
    long long heapKb = -1; // bytes handed out by malloc and not yet freed
    bool known() const { return rssKb >= 0; }
};

// Only Linux tells resident and peak size this cheaply; elsewhere the table shows "n/a".
Memory readMemory() {
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    // When the file cannot be opened the function returns before mallinfo2, so all three sizes
    // stay -1.
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return m;
    }
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const auto value = [&line] {
            // Parses the first word after the colon: "VmRSS:    12345 kB" gives 12345. A line
            // without a number gives 0.
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        };
        if (line.startsWith("VmRSS:")) {
            m.rssKb = value();
        } else if (line.startsWith("VmHWM:")) {
            m.hwmKb = value();
        }
    }
#if defined(__GLIBC__)
    // Tells live data apart from freed memory that the allocator keeps resident.
    const struct mallinfo2 info = mallinfo2();
    // uordblks is the space in use from the arenas and hblkhd the space in mmapped blocks. Their
    // sum in bytes, divided by 1024, gives kB rounded down.
    m.heapKb = static_cast<long long>((info.uordblks + info.hblkhd) / 1024);
#endif
    return m;
}

// Shows an unknown size (-1) as "n/a" in the table.
std::string kb(long long value) {
    return value < 0 ? std::string("n/a") : std::to_string(value);
}

// One table row. It holds running totals rather than deltas, so report can subtract the warm-up
// row from the last one.
struct Sample {
    double seconds = 0.0;
    Memory memory;
    long long keystrokes = 0;
    long long attempts = 0;
    long long sounds = 0;
};

// Running totals printed by report. modeChanges and sliderChanges count signals from the widgets;
// the other fields count what was sent or done.
struct Counters {
    long long keystrokes = 0;
    long long attemptsStarted = 0;
    long long attemptsCancelled = 0;
    long long realTicks = 0;
    long long directTicks = 0;
    long long modeClicks = 0;
    long long modeChanges = 0;
    long long sliderChanges = 0;
    long long sliderMoves = 0;
    long long groupBoxClicks = 0;
    long long rightTyped = 0;
    long long wrongTyped = 0;
    long long partialTyped = 0;
    long long garbageTyped = 0;
    long long editingKeys = 0;
    long long fieldWipes = 0;
    long long sounds = 0;
};

// How an attempt is meant to end: by its own 60 real seconds, sped up by ticks called directly,
// or by a second click on the start button.
enum class Plan { RealTime, Fast, Cancel };

// The longest rubbish a learner would leave standing in the answer field.
constexpr int maxFieldSeen = 12;

// sendEvent delivers at once, bypassing the queue and the focus widget, so the widget has handled
// both events when this returns.
void sendKey(QWidget* w, Qt::Key key, const QString& text = {},
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void sendClick(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The middle of a radio button's indicator: Qt ignores clicks beside its text.
QPoint indicatorCentre(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style derives the indicator's rectangle from the option, so the option has to describe
    // this button with its state and text.
    return button->style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
        .center();
}

// Drives the form from a 1 ms QTimer. Each tick records memory when a sample is due, then performs
// one random action chosen by whether an attempt is running. The Soak holds the form by reference,
// so the form must outlive it. start is called once, and report is called after the event loop has
// returned.
class Soak {
  public:
    Soak(TForm2& form, const Options& options)
        : form_(form), options_(options), random_(options.seed) {
        duration_ = options.minutes * 60.0;
        // Example: --minutes 5 without --sample-seconds gives a sample every 10 s; a 30-minute run
        // gives one every 60 s.
        sampleEvery_ = options.sampleSeconds > 0.0 ? options.sampleSeconds
                       : options.minutes >= 10.0   ? 60.0
                                                   : 10.0;
        // Caches and the media backend fill up over the first minutes: warm-up is a fifth of the
        // run, at least two minutes, at most half of it.
        warmUp_ = std::min(std::max(120.0, 0.2 * duration_), 0.5 * duration_);
        // Counts every timeout of the form's timer, including ticks of attempts that are later
        // cancelled. Direct calls to Timer1Timer are counted separately, in act.
        QObject::connect(form.Timer1, &QTimer::timeout, [this] { ++count_.realTicks; });
        // What the clicks and keys achieved, not just what was sent.
        QObject::connect(form.RadioButton1, &QAbstractButton::toggled,
                         [this] { ++count_.modeChanges; });
        for (QSlider* slider :
             {static_cast<QSlider*>(form.TrackBar1), static_cast<QSlider*>(form.TrackBar2)}) {
            QObject::connect(slider, &QSlider::valueChanged, [this] { ++count_.sliderChanges; });
        }
    }

    void start() {
        clock_.start();
        nextSample_ = sampleEvery_;
        std::printf("%8s %10s %10s %10s %12s %9s %9s %7s %6s\n", "minute", "RSS kB", "HWM kB",
                    "heap kB", "keystrokes", "attempts", "completed", "sounds", "field");
        std::fflush(stdout);
        // The first row is recorded at second 0, before the driver runs.
        record(0.0);
        // With a 1 ms interval the driver acts as often as the event loop lets it, between the
        // window's own timer ticks.
        driver_.setInterval(1);
        QObject::connect(&driver_, &QTimer::timeout, [this] { tick(); });
        driver_.start();
    }

    // Called by the play hook in main for every reward, whether it is played or not.
    void countSound() { ++count_.sounds; }

    // Growth beyond warm-up in kB, or -1 when memory could not be read.
    int report() const {
        // Prints the counters first, so they appear even when memory cannot be measured.
        const Counters& c = count_;
        std::printf("\nkeystrokes %lld; attempts started %lld, completed %d, cancelled %lld; "
                    "ticks real %lld, direct %lld\n",
                    c.keystrokes, c.attemptsStarted, TForm2Access::Versuche(form_),
                    c.attemptsCancelled, c.realTicks, c.directTicks);
        std::printf("answers typed: right %lld, wrong %lld, partial %lld, garbage %lld; "
                    "editing keys %lld; field wiped %lld times\n",
                    c.rightTyped, c.wrongTyped, c.partialTyped, c.garbageTyped, c.editingKeys,
                    c.fieldWipes);
        std::printf("mode clicks %lld (mode changed %lld times), slider moves %lld (value "
                    "changed %lld times), group box clicks %lld, reward sounds %lld\n",
                    c.modeClicks, c.modeChanges, c.sliderMoves, c.sliderChanges, c.groupBoxClicks,
                    c.sounds);
        // The base is the first sample at or after warm-up. For a 30-minute run warm-up is
        // min(max(120, 360), 900) = 360 s, so the base is the six-minute row. For a 3-minute run
        // it is min(120, 90) = 90 s.
        const auto base = std::find_if(samples_.begin(), samples_.end(),
                                       [this](const Sample& s) { return s.seconds >= warmUp_; });
        if (base == samples_.end() || !base->memory.known() || !samples_.back().memory.known()) {
            std::printf("growth beyond warm-up: not measured (no /proc/self/status)\n");
            // main treats -1 as unmeasured and exits with 0.
            return -1;
        }
        const Sample& last = samples_.back();
        const long long rssGrowth = last.memory.rssKb - base->memory.rssKb;
        const long long hwmGrowth = last.memory.hwmKb - base->memory.hwmKb;
        // The highest sampled RSS from the base onward. HWM may be higher, because it also catches
        // peaks between samples.
        long long peakAfter = base->memory.rssKb;
        for (auto s = base; s != samples_.end(); ++s) {
            peakAfter = std::max(peakAfter, s->memory.rssKb);
        }
        std::printf("\nwarm-up ends at %.2f min: RSS %lld kB, HWM %lld kB\n", base->seconds / 60.0,
                    base->memory.rssKb, base->memory.hwmKb);
        std::printf("end at %.2f min: RSS %lld kB, HWM %lld kB\n", last.seconds / 60.0,
                    last.memory.rssKb, last.memory.hwmKb);
        std::printf("RSS growth %+lld kB, HWM growth %+lld kB, highest RSS after warm-up "
                    "%+lld kB above its start, RSS trend %+.1f kB/min\n",
                    rssGrowth, hwmGrowth, peakAfter - base->memory.rssKb, trend(base));
        if (base->memory.heapKb >= 0 && last.memory.heapKb >= 0) {
            std::printf("live heap %lld kB at warm-up, %lld kB at the end: %+lld kB\n",
                        base->memory.heapKb, last.memory.heapKb,
                        last.memory.heapKb - base->memory.heapKb);
        }
        const auto minute2 = std::find_if(samples_.begin(), samples_.end(),
                                          [](const Sample& s) { return s.seconds >= 120.0; });
        // Shown only when warm-up ends after minute 2, so that the two points differ.
        if (minute2 != samples_.end() && minute2 != base && minute2->memory.known()) {
            std::printf("for comparison, RSS growth since minute 2: %+lld kB\n",
                        last.memory.rssKb - minute2->memory.rssKb);
        }
        // Each sample stores the running sound count, so this is the number of sounds played after
        // warm-up.
        if (const long long sounds = last.sounds - base->sounds; sounds > 0) {
            // The media backend keeps a little of every sound it plays.
            std::printf("reward sounds after warm-up: %lld, RSS growth per sound %.1f kB\n", sounds,
                        double(rssGrowth) / double(sounds));
        }
        // The larger of the two growths, never below zero. Example: RSS -100 kB and HWM +40 kB
        // give 40, which passes the default 256 kB threshold.
        const long long growth = std::max<long long>(0, std::max(rssGrowth, hwmGrowth));
        std::printf("growth beyond warm-up: %lld kB (noise threshold %lld kB): %s\n", growth,
                    options_.noiseKb, growth < options_.noiseKb ? "OK" : "GROWING");
        return int(growth);
    }

  private:
    // Least squares slope of RSS over the samples after warm-up.
    double trend(std::vector<Sample>::const_iterator from) const {
        // Slope = (n·Σxy − Σx·Σy) / (n·Σxx − (Σx)²) with x in minutes. Example: (6, 1000), (7,
        // 1010) and (8, 1020) give 60 / 6 = 10 kB/min. With fewer than two samples, or all samples
        // at the same time, it returns 0.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto s = from; s != samples_.end(); ++s) {
            const double x = s->seconds / 60.0;
            const double y = double(s->memory.rssKb);
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        return n < 2 || d == 0.0 ? 0.0 : (n * sxy - sx * sy) / d;
    }

    void record(double seconds) {
        // The form's completed attempts are read when the row is printed and are not stored in the
        // sample.
        Sample s{seconds, readMemory(), count_.keystrokes, count_.attemptsStarted, count_.sounds};
        samples_.push_back(s);
        // The answer field's length: text that is never judged is never cleared.
        std::printf("%8.2f %10s %10s %10s %12lld %9lld %9d %7lld %6lld\n", seconds / 60.0,
                    kb(s.memory.rssKb).c_str(), kb(s.memory.hwmKb).c_str(),
                    kb(s.memory.heapKb).c_str(), s.keystrokes, s.attempts,
                    TForm2Access::Versuche(form_), count_.sounds,
                    static_cast<long long>(form_.Edit1->text().size()));
        std::fflush(stdout);
    }

    void tick() {
        // The answer check runs pending events, so this tick can come round inside itself.
        if (busy_) {
            return;
        }
        busy_ = true;
        const double now = double(clock_.elapsed()) / 1000.0;
        // A late tick records once and moves on by one interval, so a long stall yields extra rows
        // on the following ticks until nextSample_ passes now. The final row is clamped to the
        // run's length.
        if (now >= nextSample_ || now >= duration_) {
            record(std::min(now, duration_));
            nextSample_ += sampleEvery_;
        }
        if (now >= duration_) {
            // The driver stops before the form closes, so no later tick acts on a closed window.
            // quit makes exec return in main, which then calls report.
            driver_.stop();
            form_.close();
            QCoreApplication::quit();
        } else {
            act();
        }
        busy_ = false;
    }

    // Uniform over 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    // An attempt counts as running while the form's Timer1 is active.
    bool running() const { return form_.Timer1->isActive(); }

    void act() {
        if (!running()) {
            actIdle();
            return;
        }
        // The countdown runs once per driver tick, from 1 to 3000; the second click on the start
        // button ends the attempt.
        if (plan_ == Plan::Cancel && --cancelAfter_ <= 0) {
            clickStart();
            ++count_.attemptsCancelled;
            return;
        }
        // On 2% of ticks, calls the form's tick handler 1 to 12 times, stopping early once the
        // timer has stopped at the attempt's end.
        if (plan_ == Plan::Fast && chance(0.02)) {
            // Several ticks at once, as though the learner had dawdled.
            for (int n = 1 + below(12); n > 0 && running(); --n) {
                form_.Timer1Timer();
                ++count_.directTicks;
            }
            return;
        }
        // Out of 1000 draws, 8 go to mode clicks, 8 to slider moves, 2 to group box clicks and the
        // other 982 to typing.
        const int roll = below(1000);
        if (roll < 8) {
            clickMode();
        } else if (roll < 16) {
            moveSlider();
        } else if (roll < 18) {
            clickGroupBox();
        } else {
            typeSomething();
        }
    }

    void actIdle() {
        // While idle: 40% start an attempt, 20% type, 15% click a mode, 20% move a slider and 5%
        // click the group box.
        const int roll = below(100);
        if (roll < 40) {
            startAttempt();
        } else if (roll < 60) {
            typeSomething(); // the field is disabled: the keys must come to nothing
        } else if (roll < 75) {
            clickMode();
        } else if (roll < 95) {
            moveSlider();
        } else {
            clickGroupBox();
        }
    }

    void startAttempt() {
        const int roll = below(100);
        // 15% real time, 65% fast and 20% cancelled. cancelAfter_ is drawn in every case but is
        // read only by the Cancel plan.
        plan_ = roll < 15 ? Plan::RealTime : roll < 80 ? Plan::Fast : Plan::Cancel;
        cancelAfter_ = 1 + below(3000);
        if (chance(0.25)) {
            // Forgetting the best score lets the reward sound play again and again.
            TForm2Access::spitze(form_) = 0;
        }
        clickStart();
        ++count_.attemptsStarted;
    }

    void clickStart() {
        QWidget* button = form_.Button1;
        sendClick(button, button->rect().center());
    }

    // Mirrors the mode: with RadioButton2 checked the answer is the product of the form's two
    // operands, otherwise their sum.
    std::int32_t result() const {
        const std::int32_t a = TForm2Access::mal1(form_);
        const std::int32_t b = TForm2Access::mal2(form_);
        return form_.RadioButton2->isChecked() ? a * b : a + b;
    }

    void typeDigits(const QString& digits) {
        for (const QChar c : digits) {
            // QString::number of an int yields only digits and '-'; each digit maps to Key_0 plus
            // its value.
            const auto key = c == u'-' ? Qt::Key_Minus : Qt::Key(Qt::Key_0 + (c.unicode() - '0'));
            sendKey(form_.Edit1, key, QString(c));
            ++count_.keystrokes;
        }
    }

    void typeSomething() {
        QWidget* edit = form_.Edit1;
        // The wipe is Ctrl+A followed by Backspace, counted as two keystrokes.
        if (!options_.fieldGrows && form_.Edit1->text().size() > maxFieldSeen) {
            // A learner wipes a field full of rubbish; left alone, pasting keeps doubling it.
            sendKey(edit, Qt::Key_A, {}, Qt::ControlModifier);
            sendKey(edit, Qt::Key_Backspace);
            count_.keystrokes += 2;
            ++count_.fieldWipes;
            return;
        }
        const int roll = below(100);
        if (roll < 50) {
            typeDigits(QString::number(result()));
            ++count_.rightTyped;
        } else if (roll < 65) {
            // Always 1 to 150 above the result, so the answer is always wrong.
            typeDigits(QString::number(result() + 1 + below(150)));
            ++count_.wrongTyped;
        } else if (roll < 78) {
            const QString all = QString::number(result());
            // Drops the last digit but keeps at least one, so 42 is typed as "4". A one-digit
            // result such as 7 is typed in full and is complete after all.
            typeDigits(all.left(std::max<qsizetype>(1, all.size() - 1)));
            ++count_.partialTyped;
        } else if (roll < 88) {
            static const QString garbage = QStringLiteral("abcxyzäöüß+-*/ .,;!?€e0x%\u00a0\u2212");
            const QChar c = garbage[below(int(garbage.size()))];
            // Key_unknown leaves the text as the only thing that says what the key means.
            sendKey(edit, Qt::Key_unknown, QString(c));
            ++count_.keystrokes;
            ++count_.garbageTyped;
        } else {
            struct Editing {
                Qt::Key key;
                Qt::KeyboardModifiers mods;
            };
            // Backspace appears three times, so it takes 3 of the 12 draws. Ctrl+V pastes what
            // Ctrl+X cut, which is how the field can keep doubling.
            static const Editing keys[] = {
                {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
                {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::NoModifier},
                {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_A, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
            };
            const Editing& k = keys[below(int(std::size(keys)))];
            sendKey(edit, k.key, {}, k.mods);
            ++count_.keystrokes;
            ++count_.editingKeys;
        }
    }

    void clickMode() {
        const int roll = below(10);
        // The button is chosen independently of the roll: 80% are mouse clicks on the indicator
        // and 20% are Space keys.
        RadioButton* button = below(2) == 0 ? form_.RadioButton1 : form_.RadioButton2;
        if (roll < 8) {
            sendClick(button, indicatorCentre(button));
        } else {
            sendKey(button, Qt::Key_Space, QStringLiteral(" "));
        }
        ++count_.modeClicks;
    }

    void clickGroupBox() {
        // A point of the box that no radio button covers.
        QWidget* box = form_.GroupBox1;
        // A point 3 pixels inside the box's bottom-right corner. The click is sent only when no
        // child widget lies there.
        const QPoint at(box->width() - 3, box->height() - 3);
        if (box->childAt(at) == nullptr) {
            sendClick(box, at);
            ++count_.groupBoxClicks;
        }
    }

    void moveSlider() {
        TrackBar* slider = below(2) == 0 ? form_.TrackBar1 : form_.TrackBar2;
        const int roll = below(10);
        // 50% one of eight navigation keys, 30% a click at a random x on the middle line, and 20%
        // one wheel notch of ±120.
        if (roll < 5) {
            static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                           Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                           Qt::Key_Home, Qt::Key_End};
            sendKey(slider, keys[below(int(std::size(keys)))]);
        } else if (roll < 8) {
            // max(1, width) keeps below from being called with 0 when the slider has no width.
            sendClick(slider, QPoint(below(std::max(1, slider->width())), slider->height() / 2));
        } else {
            const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(),
                              QPoint(0, below(2) == 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        }
        ++count_.sliderMoves;
    }

    TForm2& form_;
    Options options_;
    std::mt19937 random_;
    QTimer driver_;
    QElapsedTimer clock_;
    double duration_ = 0.0;
    double sampleEvery_ = 60.0;
    double warmUp_ = 120.0;
    double nextSample_ = 0.0;
    // Set for the whole of tick, so a tick nested in the answer check's event processing returns
    // at once.
    bool busy_ = false;
    Plan plan_ = Plan::Fast;
    // Driver ticks left before a Cancel attempt is clicked off.
    int cancelAfter_ = 0;
    Counters count_;
    std::vector<Sample> samples_;
};

// An option value that is not a positive number ends the program with exit code 2.
Options parseOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Soak test: drives the Rechenfest window with random input and reports "
                       "whether its memory grows after warm-up."));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"),
                                     QStringLiteral("Length of the run (default 30)."),
                                     QStringLiteral("N"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Seed of all random choices."), QStringLiteral("S"));
    const QCommandLineOption every(QStringLiteral("sample-seconds"),
                                   QStringLiteral("Seconds between memory samples (default 60, "
                                                  "10 for runs under 10 minutes)."),
                                   QStringLiteral("T"));
    const QCommandLineOption noise(QStringLiteral("noise-kb"),
                                   QStringLiteral("Growth still counted as noise (default 256)."),
                                   QStringLiteral("KB"));
    const QCommandLineOption silent(
        QStringLiteral("no-sound"),
        QStringLiteral("Count reward sounds without playing them, to tell the media backend's "
                       "memory apart from the window's."));
    const QCommandLineOption grow(
        QStringLiteral("let-field-grow"),
        QStringLiteral("Never wipe rubbish from the answer field, so that pasting can fill it."));
    parser.addOptions({minutes, seed, every, noise, silent, grow});
    parser.process(app);

    Options o;
    const auto number = [&parser](const QCommandLineOption& option, double fallback) {
        if (!parser.isSet(option)) {
            return fallback;
        }
        bool ok = false;
        const double value = parser.value(option).toDouble(&ok);
        // !(value > 0.0) rejects zero, negative values and NaN alike.
        if (!ok || !(value > 0.0)) {
            std::fprintf(stderr, "--%s needs a positive number\n",
                         qPrintable(option.names().constFirst()));
            std::exit(2);
        }
        return value;
    };
    o.minutes = number(minutes, o.minutes);
    o.seed = std::uint32_t(number(seed, o.seed));
    o.sampleSeconds = number(every, o.sampleSeconds);
    // The value is truncated toward zero, so --noise-kb 100.7 becomes 100.
    o.noiseKb = static_cast<long long>(number(noise, double(o.noiseKb)));
    o.sound = !parser.isSet(silent);
    o.fieldGrows = parser.isSet(grow);
    return o;
}

} // namespace

int main(int argc, char* argv[]) {
    // A soak needs no screen; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const Options options = parseOptions(app);

    QTemporaryDir home;
    // Without the folder, settings and sound would have nowhere to go, so the run ends with code
    // 2.
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(home.errorString()));
        return 2;
    }
    const QString sound = home.filePath(QStringLiteral("yippee.mp3"));
    // haveSound only changes the start-up line. Soundname points into the folder whether or not
    // the copy succeeded.
    const bool haveSound = QFile::copy(QStringLiteral(RECHENFEST_SOUND_FILE), sound);

    TForm2 form;
    form.MediaPlayer1->setModule(QStringLiteral(RECHENFEST_SOUND_MODULE));
    // Settings and the sound live in the temporary folder, never beside this executable.
    TForm2Access::IniDateiName(form) = home.filePath(QStringLiteral("Rechenfest.ini"));
    TForm2Access::Soundname(form) = sound;
    // The same seed also feeds the Soak's own std::mt19937.
    rechenfest::seedRandom(options.seed);

    Soak soak(form, options);
    // A pause still blocks, but briefly, so that the run is mostly keystrokes.
    form.setPause([](int milliseconds) { QThread::msleep(unsigned(milliseconds / 500)); });
    form.setPlaySound([&form, &soak, &options](const QString& fileName) {
        soak.countSound();
        if (options.sound) {
            form.MediaPlayer1->play(fileName);
        }
    });

    std::printf("soak: %.2f min, seed %u, platform %s, Qt %s, reward sound %s\n", options.minutes,
                options.seed, qPrintable(QGuiApplication::platformName()), qVersion(),
                !options.sound ? "counted, not played"
                : haveSound    ? "played by the real player"
                               : "missing (not played)");
    form.show();
    soak.start();
    app.exec();

    const int growth = soak.report();
    // Exits with 1 only when growth was measured and reached noiseKb.
    return growth >= 0 && growth >= options.noiseKb ? 1 : 0;
}
