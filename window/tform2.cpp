#include "window/tform2.h"

#include "core/file_store.h"
#include "core/random.h"
#include "window/accessibility.h"
#include "window/announcer.h"
#include "window/held_pause.h"
#include "window/layout_description.h"
#include "window/look.h"
#include "window/reward_player.h"
#include "window/slider_link.h"
#include "window/widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <array>
#include <utility>

namespace {

// The smallest window that still shows the whole answer field, one line high: the other rows keep
// their heights, and the field hangs from the right edge.
QSize answerFieldInView(const TForm2& form) {
    const int otherRows = form.height() - form.Panel1->height();
    const int fromRightEdge = form.width() - form.Edit1->mapTo(&form, QPoint(0, 0)).x();
    return {fromRightEdge, otherRows + form.Edit1->sizeHint().height()};
}

} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    installAccessibility();
    setupUi(this);
    keepLightLook(this);
    applyLayoutDescription(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // A coarse timer may fire up to 5% early, which would end attempts before 60 seconds.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    MediaPlayer1 = new RewardPlayer(this);
    MediaPlayer1->setObjectName("MediaPlayer1");
    BindingsList1 = new QObject(this);
    BindingsList1->setObjectName("BindingsList1");
    LinkControlToPropertyText = new SliderLink(TrackBar1, Label2, BindingsList1);
    LinkControlToPropertyText->setObjectName("LinkControlToPropertyText");
    LinkControlToPropertyText2 = new SliderLink(TrackBar2, Label4, BindingsList1);
    LinkControlToPropertyText2->setObjectName("LinkControlToPropertyText2");
    Ansage = new Announcer(this);
    Ansage->setObjectName("Ansage");
    startDescription_ = Button1->accessibleDescription();
    nameAnswerField();

    heldPause_ = new HeldPause(this);
    pause_ = [this](int ms) { heldPause_->wait(ms); };
    pendingEvents_ = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    playSound_ = [this](const QString& fileName) { MediaPlayer1->play(fileName); };

    // The checked state of the layout is in place before the handlers are bound.
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Due);
    connect(heldPause_, &HeldPause::ended, this, &TForm2::afterPause);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm2::Edit1ChangeTracking);
    connect(RadioButton1, &RadioButton::Change, this, &TForm2::RadioButton1Change);
    connect(RadioButton2, &RadioButton::Change, this, &TForm2::RadioButton1Change);
    connect(RadioButton2, &RadioButton::Click, this, &TForm2::RadioButton2Click);
    connect(GroupBox1, &GroupBox::Click, this, &TForm2::GroupBox1Click);

    // No control has the focus when the window opens: the window keeps it itself.
    setFocusPolicy(Qt::NoFocus);
    setFocus(Qt::OtherFocusReason);

    FormCreate();
    setMinimumSize(answerFieldInView(*this));
    fitToScreen();
}

TForm2::~TForm2() = default;

void TForm2::FormCreate() {
    spitze = 0;
    Versuche = 0;
    durchschnitt = 0;
    // The system's own bytes for the folder; applicationDirPath cannot hold a name that is no
    // valid text and then gives an empty string.
    std::string folder = rechenfest::files::executableFolder().value_or(std::string());
    if (folder.empty() && !QCoreApplication::applicationDirPath().isEmpty()) {
        folder = QFile::encodeName(QCoreApplication::applicationDirPath() + '/').toStdString();
    }
    Home = QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder)));
    Soundname = Home + "yippee.mp3";
    IniDateiName = Home + "Rechenfest.ini";
    // The sound and its module are reached by the folder's bytes, as the settings are.
    MediaPlayer1->placeIn(folder, Home);
    placeSettingsFile(folder);
    rechenfest::seedRandom(rechenfest::clockSeed());
}

void TForm2::fitToScreen() {
    const QScreen* s = screen();
    if (!s) {
        return;
    }
    // Keep the start button, the mode box and the sliders reachable on a small screen: only the
    // answer row gives up height. The frame's title bar needs room too.
    constexpr int frameAllowance = 40;
    const int available = s->availableGeometry().height() - frameAllowance;
    if (available < height()) {
        // Never below the answer field's one line; the screen is then too small anyway.
        resize(width(), std::max(available, minimumHeight()));
    }
}

bool TForm2::focusNextPrevChild(bool next) {
    const std::array<QWidget*, 6> order{Button1,      TrackBar1,    TrackBar2,
                                        RadioButton1, RadioButton2, Edit1};
    const auto count = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (order[std::size_t(i)]->hasFocus()) {
            at = i;
        }
    }
    if (at < 0) {
        at = next ? -1 : 0;
    }
    // Qt stops at only one button of an exclusive pair; here each control takes its turn.
    for (int step = 1; step <= count; ++step) {
        QWidget* w = order[std::size_t(((at + (next ? step : -step)) % count + count) % count)];
        if (w->isEnabled() && w->isVisible()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm2::Timer1Due() {
    // Ticks that fall due during a pause merge into one, as they would behind a sleeping thread.
    if (heldPause_->running()) {
        tickHeld_ = true;
        return;
    }
    Timer1Timer();
}

void TForm2::afterPause() {
    if (tickHeld_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A timer stopped since then delivers nothing, as a stopped timer never does.
                if (std::exchange(tickHeld_, false) && Timer1->isActive()) {
                    Timer1Timer();
                }
            },
            Qt::QueuedConnection);
    }
    if (std::exchange(closeHeld_, false)) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (heldPause_->running()) {
        // The close waits for the pause, as it would behind a sleeping thread.
        closeHeld_ = true;
        event->ignore();
        return;
    }
    // The attempt under way is dropped with the window, also while a save error is shown.
    Timer1->stop();
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    event->accept();
    emit closed();
}
