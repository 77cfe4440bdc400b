/*
 * Implements the bevel button over a Qt push button: each style setter stores its field and
 * rebuilds one style sheet, and a click reaches Event_Action, then Action, through Dispatch.
 */
#include "platform/BevelButton.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

#include "platform/Application.h"

namespace platform {

namespace {
// The widget is created as a QPushButton in the constructor; callers below still check it for
// null.
QPushButton* button(const Control* control) { return static_cast<QPushButton*>(control->Widget()); }
}  // namespace

BevelButton::BevelButton() : Control(new QPushButton) {
    auto* b = button(this);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    // A click, by the user or by Push, runs Event_Action inside Dispatch, so an exception from
    // Action becomes the UnhandledException event.
    QObject::connect(b, &QPushButton::clicked, Context(), [this] { Dispatch([this] { Event_Action(); }); });
    ApplyStyle();
}

BevelButton::~BevelButton() = default;

std::string BevelButton::Caption() const {
    if (!button(this)) return std::string();
    QString caption = button(this)->text();
    // Undoes the setter's doubling: a caption set as "A&B" is held as "A&&B" and read back as
    // "A&B".
    caption.replace(QLatin1String("&&"), QLatin1String("&"));
    return caption.toStdString();
}
void BevelButton::Caption(const std::string& text) {
    // The caption is shown as written: "&" is no access-key marker here.
    QString caption = QString::fromStdString(text);
    caption.replace(QLatin1String("&"), QLatin1String("&&"));
    if (button(this)) button(this)->setText(caption);
}

void BevelButton::ButtonType(int type) {
    mButtonType = type;
    // Only types 1 and 2 keep a pressed state; type 0 stays momentary.
    if (button(this)) button(this)->setCheckable(type != 0);
}
void BevelButton::Bevel(int bevel) {
    mBevel = bevel;
    ApplyStyle();
}
void BevelButton::CaptionAlign(int align) {
    mCaptionAlign = align;
    ApplyStyle();
}
void BevelButton::TextColor(uint32_t rgb) {
    // Only the low 24 bits are kept, so 0xFF336699 becomes 0x336699, which ApplyStyle writes as
    // six hex digits.
    mTextColor = rgb & 0xFFFFFF;
    ApplyStyle();
}
void BevelButton::HasBackColor(bool on) {
    mHasBackColor = on;
    ApplyStyle();
}
void BevelButton::BackColor(uint32_t rgb) {
    mBackColor = rgb & 0xFFFFFF;
    ApplyStyle();
}

bool BevelButton::Value() const { return button(this) && button(this)->isChecked(); }
void BevelButton::Value(bool on) {
    // A momentary button ignores the request and stays unpressed.
    if (button(this) && mButtonType != 0) button(this)->setChecked(on);
}

void BevelButton::Push() {
    // A disabled button raises nothing; click() also toggles a checkable one.
    if (button(this) && Enabled()) button(this)->click();
}

void BevelButton::Event_Action() {
    if (Action) Action();
}

void BevelButton::ApplyStyle() {
    auto* b = button(this);
    if (!b) return;
    QString align = QStringLiteral("center");
    // Any value but 0 or 1, including 2 (system direction), centres the caption.
    if (mCaptionAlign == 0) align = QStringLiteral("left");
    if (mCaptionAlign == 1) align = QStringLiteral("right");
    QString style = QStringLiteral("QPushButton { color: #%1; text-align: %2;")
                        .arg(mTextColor, 6, 16, QLatin1Char('0'))
                        .arg(align);
    if (mHasBackColor) {
        style += QStringLiteral(" background-color: #%1;").arg(mBackColor, 6, 16, QLatin1Char('0'));
    }
    style += QStringLiteral(" }");
    // A style sheet colour holds in every state unless the disabled state
    // has its own: without it a disabled button looks like an enabled one.
    const QColor disabled =
        QApplication::palette(b).color(QPalette::Disabled, QPalette::ButtonText);
    style += QStringLiteral(" QPushButton:disabled { color: %1; }").arg(disabled.name());
    b->setStyleSheet(style);
}

}  // namespace platform
