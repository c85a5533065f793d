#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

// The window's controls, where Qt's own differ from how the drill wants them to behave.

// A framed panel drawn with the desktop style's fill and one-pixel border.
class Panel : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    static constexpr QRgb fill = 0xFFF0F0F0;
    static constexpr QRgb border = 0xFF979797;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// The problem area: a solid fill that is the drill's feedback, with a one-pixel black border.
class FillRect : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    static constexpr QRgb defaultFill = 0xFFE0E0E0;
    QRgb fillColor() const { return fill_; }
    void setFillColor(QRgb color);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QRgb fill_ = defaultFill;
};

// A label that wraps at word boundaries and ends what still does not fit with an ellipsis.
class TrimmedLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
    // The lines as drawn for the current size: wrapped, the last one cut with "…" if needed.
    QStringList visibleLines() const;

  protected:
    void paintEvent(QPaintEvent*) override;
};

// A push button whose text stays on one line and is cut with "…" when the button is too narrow,
// and that Enter, Return and Space click only when no modifier key is held.
class TrimmedButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    QString visibleText() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The answer field: reached by Tab or by code only, and selecting all it holds on every focus.
// Its context menu reads in the desktop's direction whatever the field's, and closes with it.
class AnswerEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AnswerEdit(QWidget* parent = nullptr);
    static constexpr int maxAnswerLength = 32767;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QPointer<QMenu> menu_;
};

// The sliders and radio buttons draw their groove and the rings of their handle and mark in the
// palette's shadow, filled part and dot in its highlight and text colours, so that they stand
// out from the panels under any desktop style.

// A slider that tells user changes apart from code changes, steps down with Up, Page Up and the
// wheel turned up, and jumps to a clicked point on the track when the button is released.
class TrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TrackBar(QWidget* parent = nullptr);

  signals:
    void userValueChanged(int value);

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    template <class F> void asUser(F&& f);
    int valueAt(const QPoint& pos) const;
    bool userInput_ = false;
    bool jumpPending_ = false;
};

// A radio button whose click event comes before its checked state changes, and that can be
// unchecked by code like any other.
class RadioButton : public QRadioButton {
    Q_OBJECT
  public:
    explicit RadioButton(QWidget* parent = nullptr);
    // Same value: nothing. Unchecking checks no other button.
    void setIsChecked(bool checked);

  signals:
    void Click();
    void Change();

  protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool clickSent_ = false;
};

// A group box that reports clicks on its free area, where no button lies.
class GroupBox : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;
    // Where the style draws the title.
    QRect titleRect() const;

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};
