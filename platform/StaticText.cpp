/*
 * Wraps a QLabel as a Control that shows plain text with settable alignment, colour, size, style,
 * wrapping and selection. Each setter stores its value where a getter needs it back, then
 * reapplies the matching group of label properties through an Impl helper, so alignment, palette
 * and font are rebuilt from current state.
 */
#include "platform/StaticText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>


namespace platform {

// Settings the label cannot report back as given: align keeps the caller's code, size keeps the
// unrounded pixels, and transparent and selectable mirror label flags. Bold, italic, underline and
// wrapping are read from the label itself.
struct StaticText::Impl {
    StaticText* owner = nullptr;
    QPointer<QLabel> label;
    int align = AlignDefault;
    uint32_t color = 0x000000;
    double size = 0;
    bool selectable = false;
    bool transparent = true;

    // AlignDefault, AlignLeft and any unknown code all fall through to left. The vertical part
    // depends on wrapping (wrapped text starts at the top, a single line is centred), so Multiline
    // must call this again.
    void applyAlignment() {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (align == AlignCenter) horizontal = Qt::AlignHCenter;
        if (align == AlignRight) horizontal = Qt::AlignRight;
        label->setAlignment(horizontal | (label->wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
    }
    void applyColors() {
        // Only the text role of the palette changes; with autofill off the label paints no
        // background of its own.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(color)));
        label->setPalette(palette);
        label->setAutoFillBackground(!transparent);
    }
    void applyFont(const std::function<void(QFont&)>& change) {
        QFont font = label->font();
        change(font);
        label->setFont(font);
    }
};

StaticText::StaticText() : Control(new QLabel), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    // The widget handed to Control is this QLabel, so the cast holds; it is stored in Impl before
    // the apply calls because they dereference it.
    auto* label = static_cast<QLabel*>(Widget());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    mImpl->label = label;
    mImpl->applyAlignment();
    mImpl->applyColors();
}

StaticText::~StaticText() = default;

std::string StaticText::Text() const { return mImpl->label->text().toUtf8().toStdString(); }

void StaticText::Text(const std::string& text) {
    mImpl->label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int StaticText::TextAlign() const { return mImpl->align; }

void StaticText::TextAlign(int align) {
    mImpl->align = align;
    mImpl->applyAlignment();
}

uint32_t StaticText::TextColor() const { return mImpl->color; }

void StaticText::TextColor(uint32_t rgb) {
    // Bits above 24 are dropped so TextColor answers 0xRRGGBB, e.g. 0xFF336699 is kept as
    // 0x336699.
    mImpl->color = rgb & 0xFFFFFFu;
    mImpl->applyColors();
}

double StaticText::TextSize() const { return mImpl->size; }

void StaticText::TextSize(double pixels) {
    mImpl->size = pixels;
    mImpl->applyFont([pixels](QFont& font) {
        const QFont system = QApplication::font();
        // A fractional size is truncated (12.7 becomes 12); zero or less restores the application
        // font's size in whichever unit that font uses.
        if (pixels > 0)
            font.setPixelSize(static_cast<int>(pixels));
        else if (system.pixelSize() > 0)
            font.setPixelSize(system.pixelSize());
        else
            font.setPointSizeF(system.pointSizeF());
    });
}

double StaticText::SmallSystemSize() {
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    const QFont system = QApplication::font();
    // Point sizes convert at 96 pixels per 72 points: a 10 pt system font is about 13.3 px and an
    // 8 pt smallest font about 10.7 px, so the result is min(10.7, 11.3) = 10.7.
    const double normal = system.pixelSize() > 0 ? system.pixelSize() : system.pointSizeF() * 96.0 / 72.0;
    const double smallest = small.pixelSize() > 0 ? small.pixelSize() : small.pointSizeF() * 96.0 / 72.0;
    // At least two pixels below the system size, never under 9 pixels.
    return std::max(9.0, std::min(smallest, normal - 2.0));
}

bool StaticText::Bold() const { return mImpl->label->font().bold(); }

void StaticText::Bold(bool on) {
    mImpl->applyFont([on](QFont& font) { font.setBold(on); });
}

bool StaticText::Italic() const { return mImpl->label->font().italic(); }

void StaticText::Italic(bool on) {
    mImpl->applyFont([on](QFont& font) { font.setItalic(on); });
}

bool StaticText::Underline() const { return mImpl->label->font().underline(); }

void StaticText::Underline(bool on) {
    mImpl->applyFont([on](QFont& font) { font.setUnderline(on); });
}

bool StaticText::Multiline() const { return mImpl->label->wordWrap(); }

void StaticText::Multiline(bool on) {
    mImpl->label->setWordWrap(on);
    mImpl->applyAlignment();
}

bool StaticText::Selectable() const { return mImpl->selectable; }

void StaticText::Selectable(bool on) {
    mImpl->selectable = on;
    mImpl->label->setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::NoTextInteraction);
}

bool StaticText::Transparent() const { return mImpl->transparent; }

void StaticText::Transparent(bool on) {
    mImpl->transparent = on;
    mImpl->applyColors();
}

}  // namespace platform
