#include "platform/TextField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

#include <limits>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/TextLocale.h"

namespace platform {

namespace {

// A mask's digit position takes exactly the digits that numbers are read
// with (the ASCII digits and the locale's own): a digit it took would
// otherwise read as no number, and one it dropped would leave a reading
// short of a digit.
bool isDigit(char32_t c) { return NumberDigitValue(c) >= 0; }

bool charFits(QChar mask, char32_t c) {
    switch (mask.unicode()) {
        case '9':
        case '0': return isDigit(c);
        case '#': return isDigit(c) || c == U'+' || c == U'-' || c == U' ';
        case 'A':
        case 'a': return QChar::isLetterOrNumber(c);
        case '?':
        case 'L': return QChar::isLetter(c);
        case '&':
        case 'C': return c != 0;
        default: return c == mask.unicode();
    }
}

// Whether `part` is `whole` with characters taken out (none put in).
bool isCutFrom(const QString& part, const QString& whole) {
    qsizetype at = 0;
    for (const QChar c : whole) {
        if (at < part.size() && part.at(at) == c) ++at;
    }
    return at == part.size();
}

// Judges a text against the mask: every character in its mask position and
// no more characters than the mask has. Whatever the program put in the
// field is kept as the reference, so that the user may delete characters
// from a text the mask would not accept, but never add to it.
//
// Undo and redo go back and forth through the field's own texts since the
// program last set it, and Qt does not check their result: it asks here,
// and when the answer is Invalid it stops checking what comes next, so
// that every later key, paste, drop or input method text would get in
// unchecked. A text that undo or redo returns to is therefore judged as one
// the field held: one the mask accepts, or the program's text with
// characters taken out. Every text the field held since the program set it
// is one of these, and nothing else can be reached.
class MaskValidator : public QValidator {
public:
    QString mask;
    QString accepted;  // the field's text after the last change
    QString programs;  // the text the program last set: the first on the undo history

    // Position by position in characters, not UTF-16 units: a digit beyond
    // the first plane (Chakma's) is one position.
    bool fits(const QString& text) const {
        const QList<uint> characters = text.toUcs4();
        if (characters.size() > mask.size()) return false;
        for (qsizetype i = 0; i < characters.size(); ++i) {
            if (!charFits(mask.at(i), characters.at(i))) return false;
        }
        return true;
    }

    // Undo or redo is under way: an edit of the user's always ends the redo
    // history, so only undo and redo are checked with some of it left.
    bool goingThroughHistory() const {
        const auto* edit = qobject_cast<const QLineEdit*>(parent());
        return edit && edit->isRedoAvailable();
    }

    State validate(QString& input, int& pos) const override {
        (void)pos;
        if (fits(input)) return Acceptable;
        if (input == accepted) return Intermediate;  // set by the program
        // Only removing characters from a text that already broke the mask:
        // replacing part of it would let in what the mask refuses.
        if (!fits(accepted) && isCutFrom(input, accepted)) return Intermediate;
        if (goingThroughHistory() && isCutFrom(input, programs)) return Intermediate;
        return Invalid;
    }
};

}  // namespace

struct TextField::Impl {
    QLineEdit* edit = nullptr;
    MaskValidator* validator = nullptr;
    bool ignoreLostFocus = false;
};

TextField::TextField() : Control(new QLineEdit), mImpl(std::make_unique<Impl>()) {
    mImpl->edit = static_cast<QLineEdit*>(Widget());
    mImpl->edit->setFocusPolicy(Qt::StrongFocus);
    // No length limit: QLineEdit would cut text at 32,767 characters.
    mImpl->edit->setMaxLength(std::numeric_limits<int>::max());
    QObject::connect(mImpl->edit, &QLineEdit::textChanged, Context(), [this](const QString& text) {
        if (mImpl->validator) mImpl->validator->accepted = text;
        Dispatch([this] { Event_TextChange(); });
    });
    // What the mask refuses is not dropped silently: the key beeps, as any
    // key that cannot be taken does.
    QObject::connect(mImpl->edit, &QLineEdit::inputRejected, Context(), [] { Beep(); });
}

TextField::~TextField() = default;

std::string TextField::Text() const { return mImpl->edit ? mImpl->edit->text().toStdString() : std::string(); }

void TextField::Text(const std::string& text) {
    if (!mImpl->edit) return;
    const QString value = QString::fromStdString(text);
    if (mImpl->validator) mImpl->validator->accepted = mImpl->validator->programs = value;
    mImpl->edit->setText(value);
}

void TextField::Mask(const std::string& mask) {
    mMask = mask;
    if (!mImpl->edit) return;
    if (mask.empty()) {
        mImpl->edit->setValidator(nullptr);
        delete mImpl->validator;
        mImpl->validator = nullptr;
        return;
    }
    if (!mImpl->validator) mImpl->validator = new MaskValidator;
    mImpl->validator->setParent(mImpl->edit);
    mImpl->validator->mask = QString::fromStdString(mask);
    mImpl->validator->accepted = mImpl->validator->programs = mImpl->edit->text();
    mImpl->edit->setValidator(mImpl->validator);
    // What was typed before the mask is no history to go back to: setting
    // the same text empties the undo history and changes nothing else.
    if (mImpl->edit->isUndoAvailable() || mImpl->edit->isRedoAvailable()) {
        const int cursor = mImpl->edit->cursorPosition();
        mImpl->edit->setText(mImpl->edit->text());
        mImpl->edit->setCursorPosition(cursor);
    }
}

bool TextField::ReadOnly() const { return mImpl->edit && mImpl->edit->isReadOnly(); }
void TextField::ReadOnly(bool on) {
    if (mImpl->edit) mImpl->edit->setReadOnly(on);
}

void TextField::Alignment(int align) {
    mAlignment = align;
    if (!mImpl->edit) return;
    Qt::Alignment a = Qt::AlignLeft;
    if (align == 1) a = Qt::AlignHCenter;
    if (align == 2) a = Qt::AlignRight;
    mImpl->edit->setAlignment(a | Qt::AlignVCenter);
}

void TextField::SelectAll() {
    if (mImpl->edit) mImpl->edit->selectAll();
}
int TextField::SelStart() const {
    if (!mImpl->edit) return 0;
    return mImpl->edit->hasSelectedText() ? mImpl->edit->selectionStart() : mImpl->edit->cursorPosition();
}
int TextField::SelLength() const {
    return mImpl->edit ? static_cast<int>(mImpl->edit->selectedText().size()) : 0;
}
std::string TextField::SelText() const {
    return mImpl->edit ? mImpl->edit->selectedText().toStdString() : std::string();
}

void TextField::Event_TextChange() {
    if (TextChange) TextChange();
}

void TextField::Event_LostFocus() {
    if (mImpl->ignoreLostFocus) {
        mImpl->ignoreLostFocus = false;
        return;
    }
    Control::Event_LostFocus();
}

bool TextField::WidgetEvent(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == mImpl->edit) {
        // The focus goes to a dialog, a popup or another window only for a
        // while and comes back: the user has not left the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        mImpl->ignoreLostFocus = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }
    return false;
}

}  // namespace platform
