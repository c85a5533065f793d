#include "window/widgets.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QWheelEvent>

namespace {

// A border one logical pixel wide that covers the outermost device pixels at any scale, where a
// cosmetic pen would leave the last row and column to the fill.
void drawBorder(QPainter& p, const QRect& r, QColor color) {
    p.fillRect(r.x(), r.y(), r.width(), 1, color);
    p.fillRect(r.x(), r.bottom(), r.width(), 1, color);
    p.fillRect(r.x(), r.y(), 1, r.height(), color);
    p.fillRect(r.right(), r.y(), 1, r.height(), color);
}

// Enter, Return or Space held together with a modifier, which must not work the start button;
// the keypad's flag on its Enter is no modifier.
bool isModifiedClickKey(const QKeyEvent* event) {
    const int key = event->key();
    const bool clickKey = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    constexpr Qt::KeyboardModifiers held =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return clickKey && (event->modifiers() & held);
}

// A ring just inside a mark, round where the mark is about square: two logical pixels wide, so
// that a whole pixel of it shows wherever a curve crosses the pixel grid.
void drawRing(QPainter& p, const QRect& mark, const QColor& color) {
    const QRectF r = QRectF(mark).adjusted(1, 1, -1, -1);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    if (std::abs(mark.width() - mark.height()) <= 2) {
        p.drawEllipse(r);
    } else {
        const qreal radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
    }
}

} // namespace

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(fill));
    drawBorder(p, rect(), QColor::fromRgba(border));
}

void FillRect::setFillColor(QRgb color) {
    if (color == fill_) {
        return;
    }
    fill_ = color;
    update();
}

void FillRect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(fill_));
    drawBorder(p, rect(), Qt::black);
}

QStringList TrimmedLabel::visibleLines() const {
    const QRect area = contentsRect();
    const QFontMetrics fm(font());
    const QString all = text();
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        const bool fitsBelow = height + 2 * fm.height() <= area.height();
        const bool last = line.textStart() + line.textLength() >= all.size();
        height += fm.height();
        if (!fitsBelow && !last) {
            // What no longer fits the height is cut on this line.
            lines << fm.elidedText(all.mid(line.textStart()), Qt::ElideRight, area.width());
            break;
        }
        lines << fm.elidedText(all.mid(line.textStart(), line.textLength()).trimmed(),
                               Qt::ElideRight, area.width());
    }
    layout.endLayout();
    return lines;
}

void TrimmedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = visibleLines();
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().height();
    QRect box(area.x(), area.y() + (area.height() - lineHeight * int(lines.size())) / 2,
              area.width(), lineHeight);
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        p.drawText(box, horizontal | Qt::AlignVCenter, line);
        box.translate(0, lineHeight);
    }
}

QString TrimmedButton::visibleText() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, contents.width());
}

void TrimmedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = visibleText();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
}

void TrimmedButton::keyPressEvent(QKeyEvent* event) {
    if (isModifiedClickKey(event)) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TrimmedButton::keyReleaseEvent(QKeyEvent* event) {
    if (isModifiedClickKey(event)) {
        // Qt clicks on Space's release; a modifier added meanwhile lets the button up unclicked.
        if (!event->isAutoRepeat()) {
            setDown(false);
        }
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

AnswerEdit::AnswerEdit(QWidget* parent) : QLineEdit(parent) {
    // The mouse never reaches the field: it is entered by Tab or when an attempt starts.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    // Anything may be typed or pasted; the length is held at Qt's 32767 characters, far beyond any
    // answer, because undo history and text layout grow with it without bound otherwise.
    setMaxLength(maxAnswerLength);
}

void AnswerEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled() && menu_) {
        // Greyed out it would still hold the keyboard, and a blind learner could not tell.
        menu_->close();
    }
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Qt reads the direction of the text from its content (digits: left to right, drawn at
        // the right end); only the keyboard's direction keys set it for the field itself.
        QKeyEvent direction(QEvent::KeyPress,
                            isRightToLeft() ? Qt::Key_Direction_R : Qt::Key_Direction_L,
                            Qt::NoModifier);
        QLineEdit::keyPressEvent(&direction);
    }
}

void AnswerEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Inherited, the field's right-to-left would mirror the entries and, under some styles, draw
    // them over their shortcuts.
    menu->setLayoutDirection(QGuiApplication::layoutDirection());
    menu_ = menu;
    menu->popup(event->globalPos());
}

void AnswerEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Qt selects on Tab only; the first keystroke of an attempt must replace any old answer.
    selectAll();
}

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        if (userInput_) {
            emit userValueChanged(value);
        }
    });
}

template <class F> void TrackBar::asUser(F&& f) {
    const bool outer = userInput_;
    userInput_ = true;
    f();
    userInput_ = outer;
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    // Up and Page Up lower, Down and Page Down raise the value, the other way round from Qt's
    // horizontal slider.
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    default:
        asUser([&] { QSlider::keyPressEvent(event); });
        return;
    }
    asUser([&] { triggerAction(action); });
    event->accept();
}

void TrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPalette& colours = option.palette;
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

    // The groove: filled up to the handle, empty after it, outlined over its whole length.
    constexpr qreal thickness = 6;
    const QRectF bar(groove.left() + 0.5, handle.center().y() + 0.5 - thickness / 2,
                     groove.width() - 1.0, thickness);
    QPainterPath path;
    path.addRoundedRect(bar, thickness / 2, thickness / 2);
    p.fillPath(path, colours.color(QPalette::Base));
    p.save();
    p.setClipRect(
        QRectF(bar.left(), bar.top() - 1, handle.center().x() - bar.left(), bar.height() + 2));
    p.fillPath(path, colours.color(QPalette::Highlight));
    p.restore();
    p.strokePath(path, QPen(colours.color(QPalette::Shadow), 1));

    // The style's own handle, ringed.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &p, this);
    drawRing(p, handle, colours.color(QPalette::Shadow));
}

int TrackBar::valueAt(const QPoint& pos) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Measured from the thumb's centre as Qt does for a drag, so a click and a drag agree.
    const int span = groove.width() - handle.width();
    const int x = pos.x() - groove.x() - (handle.center().x() - handle.x());
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown);
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto hit = style()->hitTestComplexControl(QStyle::CC_Slider, &option,
                                                    event->position().toPoint(), this);
    if (event->button() == Qt::LeftButton && hit != QStyle::SC_SliderHandle) {
        // A click on the track jumps there on release instead of paging.
        jumpPending_ = true;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    asUser([&] { QSlider::mousePressEvent(event); });
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (jumpPending_) {
        event->accept();
        return;
    }
    asUser([&] { QSlider::mouseMoveEvent(event); });
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (jumpPending_ && event->button() == Qt::LeftButton) {
        jumpPending_ = false;
        asUser([&] { setValue(valueAt(event->position().toPoint())); });
        event->accept();
        return;
    }
    asUser([&] { QSlider::mouseReleaseEvent(event); });
}

void TrackBar::wheelEvent(QWheelEvent* event) {
    // Turned up the wheel lowers the value as Up does; tilted sideways it keeps Qt's direction,
    // which already matches Left and Right.
    const auto upsideDown = [](QPoint delta) { return QPoint(delta.x(), -delta.y()); };
    QWheelEvent turned(event->position(), event->globalPosition(), upsideDown(event->pixelDelta()),
                       upsideDown(event->angleDelta()), event->buttons(), event->modifiers(),
                       event->phase(), event->inverted(), event->source(), event->pointingDevice());
    asUser([&] { QSlider::wheelEvent(&turned); });
    event->setAccepted(turned.isAccepted());
}

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent) {
    // A click focuses the button on every platform, not only where the style says so.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::toggled, this, &RadioButton::Change);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click on the checked button changes no state, so it was not announced yet.
        if (!clickSent_) {
            emit Click();
        }
        clickSent_ = false;
    });
}

void RadioButton::setIsChecked(bool checked) {
    if (checked == isChecked()) {
        return;
    }
    if (checked) {
        setChecked(true);
        return;
    }
    // Qt refuses to uncheck the checked button of an exclusive pair.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

bool RadioButton::hitButton(const QPoint& pos) const {
    // The whole button answers a click; otherwise the space beside its text would count as the
    // group box's free area.
    return rect().contains(pos);
}

void RadioButton::paintEvent(QPaintEvent* event) {
    QRadioButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    const int side = std::min(indicator.width(), indicator.height());
    QRect mark(0, 0, side, side);
    mark.moveCenter(indicator.center());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawRing(p, mark, option.palette.color(QPalette::Shadow));
    if (isChecked()) {
        const qreal radius = side * 0.2;
        p.setPen(Qt::NoPen);
        p.setBrush(option.palette.color(QPalette::WindowText));
        p.drawEllipse(QRectF(mark).center(), radius, radius);
    }
}

void RadioButton::nextCheckState() {
    clickSent_ = true;
    emit Click();
    QRadioButton::nextCheckState();
}

void RadioButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return and Space act as a click on an unchecked button and do nothing on a checked one.
        if (!isChecked() && !event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QRadioButton::keyPressEvent(event);
}

QRect GroupBox::titleRect() const {
    QStyleOptionGroupBox option;
    option.initFrom(this);
    option.text = title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = alignment();
    return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
}

void GroupBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QGroupBox::mousePressEvent(event);
    if (pressed_) {
        // Qt leaves a press on a box without a check box to its parent; here the box takes it.
        event->accept();
    }
}

void GroupBox::mouseReleaseEvent(QMouseEvent* event) {
    QGroupBox::mouseReleaseEvent(event);
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) {
        event->accept();
        emit Click();
    }
}
