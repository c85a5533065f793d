#pragma once

// How the trainer fits together
//
//   app/main.cpp ──> TForm2 (this class: state fields, components, handler table)
//   (with command_line, no_display, polite_end)
//                      │
//                      │ the window itself
//                      ├─ tform2.ui / tform2.cpp   controls, their wiring, the close
//                      ├─ widgets.h/.cpp           the controls' own behaviour and drawing
//                      ├─ layout_description.cpp   the .ui file's alignment and text attributes
//                      ├─ look.cpp                 the light palette the layout's colours need
//                      ├─ display_values.h         the problem area's fills, numbers as text
//                      ├─ translations.cpp         Qt's own texts (menus, boxes) in German
//                      │
//                      │ the handlers, one file per subsystem
//                      ├─ answer_check.cpp   Edit1ChangeTracking, Neuerechnung
//                      ├─ held_pause.cpp     the feedback pause that holds input and drawing
//                      ├─ attempt.cpp        Button1Click, Timer1Timer, the scores
//                      ├─ mode.cpp           RadioButton1Change, RadioButton2Click, GroupBox1Click
//                      ├─ slider_link.cpp    the sliders' value labels
//                      ├─ settings_store.cpp FormShow, FormClose
//                      ├─ accessibility.cpp  what a screen reader is told
//                      ├─ announcer.cpp      the drill's moments spoken as notifications
//                      └─ reward_player.cpp  loads sound/ (reward_sound_module.h) on the first
//                      │                     new best
//                      ▼
//   core/  rules without Qt: number_text (reading and writing numbers), arithmetic (judging,
//          scores, their texts, each mode's sign and range), random, ini_document (the settings
//          file's text), file_store (the file on disk), places (where the file goes), alignment
//          (placing the controls)
//
// Each handler reads as the steps it runs, in order; whatever needs no widget is a function in
// core/ with its own tests. Everything runs on the UI thread.
//
// Colours stand where what they colour is defined, each in one place: the texts' colours in
// tform2.ui with the texts; the problem area's three fills, which the handlers switch, in
// display_values.h; the panels' and the problem area's fixed fill and border in widgets.h, with
// the drawing that uses them; and every palette role the rest inherits in look.cpp.

#include "ui_tform2.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class Announcer;
class HeldPause;
class QTimer;
class RewardPlayer;
class SliderLink;

// The trainer's one window: its controls come from tform2.ui, its state and handler table are
// here; each group of handlers has a file of its own in window/.
class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT
    friend struct TForm2Access; // tests read the private state

  public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // What becomes of the window once its close handler has run.
    enum class CloseAction { None, Hide, Free, Minimize };

    // Handlers, bound to their controls' events in the constructor.
    void FormCreate();
    void FormShow();
    void FormClose(CloseAction& action);
    void Button1Click();
    void Timer1Timer();
    void Edit1ChangeTracking();
    void RadioButton1Change();
    void RadioButton2Click();
    void GroupBox1Click();
    void Neuerechnung();

    // Seams for tests: the feedback pause, letting pending events run, playing the reward.
    using Pause = std::function<void(int milliseconds)>;
    using PendingEvents = std::function<void()>;
    using PlaySound = std::function<void(const QString& fileName)>;
    void setPause(Pause pause) { pause_ = std::move(pause); }
    void setPendingEvents(PendingEvents run) { pendingEvents_ = std::move(run); }
    void setPlaySound(PlaySound play) { playSound_ = std::move(play); }

    // Components that are no widgets.
    QTimer* Timer1 = nullptr;
    RewardPlayer* MediaPlayer1 = nullptr;
    QObject* BindingsList1 = nullptr;
    SliderLink* LinkControlToPropertyText = nullptr;
    SliderLink* LinkControlToPropertyText2 = nullptr;
    // Speaks the drill's moments to a screen reader while the focus stays in the answer field.
    Announcer* Ansage = nullptr;

  signals:
    // The window has closed for good, its choices saved: the program's end.
    void closed();

  protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void fitToScreen();
    void Timer1Due();
    void afterPause();
    void endAttempt();
    void setTimerEnabled(bool enabled);
    void judgeWrongProduct(std::int32_t result);
    void judgeRightProduct();
    void judgeWrongSum(std::int32_t result);
    void judgeRightSum();
    void countRightAnswer();
    void nameAnswerField();
    void showSliderValues();
    void nextProblem();
    void placeSettingsFile(const std::string& folder);
    bool saveSettings();

    double Sekunden = 0.0;
    // The problem on show before the first draw is the layout's "1 x 1".
    std::int32_t mal1 = 1;
    std::int32_t mal2 = 1;
    std::int32_t richtig1 = 0;
    std::int32_t spitze = 0;
    std::int32_t Versuche = 0;
    // Despite its name, the sum of all completed attempts' scores; the average is made from it
    // when shown.
    std::int32_t durchschnitt = 0;
    QString Soundname;
    QString IniDateiName;
    QString Home;
    // The settings file as the system names it: a folder name need not be valid text, and then
    // IniDateiName can only show it, not reach it. Empty where no folder was found.
    std::string iniPath_;
    // Where the learner's own file is not there yet: the file beside the executable, as an
    // administrator may ship it. Empty while the settings live beside the executable.
    std::string startingPoint_;

    // What the start button is for, read with it while no score is to be heard instead.
    QString startDescription_;

    Pause pause_;
    PendingEvents pendingEvents_;
    PlaySound playSound_;
    HeldPause* heldPause_ = nullptr;
    // A countdown tick or a close request that came during a pause, to run once it has ended.
    bool tickHeld_ = false;
    bool closeHeld_ = false;
    bool shown_ = false;
};
