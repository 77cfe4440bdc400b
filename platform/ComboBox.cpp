#include "platform/ComboBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"

namespace platform {

namespace {

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQ(const QString& text) { return text.toUtf8().toStdString(); }

// Where the cursor and the selection of a line edit stand, to be put back
// after its text is set anew (setText moves the cursor to the end). A
// selection keeps the end the cursor was at.
struct Caret {
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;

    static Caret Of(const QLineEdit& edit) {
        return {edit.cursorPosition(), edit.selectionStart(), static_cast<int>(edit.selectedText().size())};
    }
    void PutBack(QLineEdit& edit) const {
        if (selectionStart >= 0 && selectionLength > 0) {
            if (selectionStart + selectionLength == cursor)
                edit.setSelection(selectionStart, selectionLength);
            else
                edit.setSelection(selectionStart + selectionLength, -selectionLength);
        } else {
            edit.setCursorPosition(cursor);
        }
    }
};

}  // namespace

struct ComboBox::Impl {
    ComboBox* owner = nullptr;
    QPointer<QComboBox> combo;
    QPointer<QLineEdit> edit;
    std::vector<Variant> tags;
    bool autoComplete = false;
    // True while the field finishes an edit (Return, focus leaving). Qt then
    // picks the row whose text equals the typed text and reports it as
    // chosen; that is no choice of the user's, so no Change is raised.
    bool finishingEdit = false;
    // True from the line edit's textEdited to the textChanged that follows
    // it: the change is the user's (typing, deleting, pasting, dropping, an
    // input method, undo), not the program's or a chosen row's.
    bool userEdit = false;

    // A completion on show. The field reads `shown`: its first typed.size()
    // characters are what the user typed, spelt as the row spells them;
    // the rest, when there is any, is the row's, selected. The field holds
    // the user's own spelling again as soon as an edit leaves the row.
    struct Completion {
        QString typed;
        QString shown;
    };
    std::optional<Completion> completion;

    void checkRow(int row) const {
        if (row < 0 || row >= static_cast<int>(tags.size()))
            throw OutOfBoundsException("The combo box has no row " + std::to_string(row) + ".");
    }

    void complete() {
        const QString typed = edit->text();
        if (typed.isEmpty() || edit->cursorPosition() != typed.size()) return;
        for (int i = 0; i < combo->count(); ++i) {
            const QString row = combo->itemText(i);
            if (row.size() >= typed.size() && row.startsWith(typed, Qt::CaseInsensitive)) {
                if (row != typed) edit->setText(row);
                edit->setSelection(static_cast<int>(typed.size()),
                                   static_cast<int>(row.size() - typed.size()));
                completion = Completion{typed, row};
                return;
            }
        }
    }

    // Whether the field still shows the completion as it was left: the
    // same text, the row's rest selected (or, with no rest, the cursor at
    // the end). A click or a key that moved the cursor took the completion
    // as it stands, in the row's spelling.
    bool completionShown() const {
        if (!completion || edit->text() != completion->shown) return false;
        const auto typedLength = static_cast<int>(completion->typed.size());
        const auto rest = static_cast<int>(completion->shown.size()) - typedLength;
        if (edit->cursorPosition() != completion->shown.size()) return false;
        if (rest == 0) return !edit->hasSelectedText();
        return edit->selectionStart() == typedLength && edit->selectedText().size() == rest;
    }
    void forgetMovedCompletion() {
        if (completion && !completionShown()) completion.reset();
    }

    // The user changed the text while a completion was on show. Characters
    // deleted back into the typed part leave the rest of it spelt as the
    // row spells it (the typed text still begins like that row). Anything
    // put in gives the field exactly what the user typed, in the case
    // typed, followed by what came in. Answers true when it set the text.
    bool keepTypedSpelling() {
        const Completion shown = *completion;
        completion.reset();
        const QString now = edit->text();
        const auto typedLength = shown.typed.size();
        if (now.size() <= typedLength && shown.shown.startsWith(now)) {
            if (!now.isEmpty()) completion = Completion{shown.typed.left(now.size()), now};
            return false;
        }
        qsizetype kept = 0;
        while (kept < typedLength && kept < now.size() && now.at(kept) == shown.shown.at(kept)) ++kept;
        const QString typed = shown.typed.left(kept) + now.mid(kept);
        if (typed == now) return false;
        // Same length: the cursor and the selection stay where the edit
        // left them.
        const Caret caret = Caret::Of(*edit);
        edit->setText(typed);
        caret.PutBack(*edit);
        return true;
    }

    // Runs a change of the rows with the text, its selection and the chosen
    // row kept as they were: Qt would otherwise choose the first row added
    // to an empty list and show its text.
    template <class Change>
    void keepingText(Change change) {
        const QString text = edit->text();
        const Caret caret = Caret::Of(*edit);
        const int index = combo->currentIndex();
        QSignalBlocker blockCombo(combo.data());
        QSignalBlocker blockEdit(edit.data());
        change();
        if (combo->currentIndex() != index && index < combo->count()) combo->setCurrentIndex(index);
        if (edit->text() != text) edit->setText(text);
        caret.PutBack(*edit);
    }
};

namespace {

class ComboEdit final : public QLineEdit {
public:
    explicit ComboEdit(ComboBox::Impl* impl) : mImpl(impl) {}
    void detach() { mImpl = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!mImpl) return QLineEdit::keyPressEvent(event);
        const bool finishing = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString typed = event->text();
        const bool typing = !typed.isEmpty() && typed.at(0).isPrint() &&
                            !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        mImpl->forgetMovedCompletion();
        mImpl->finishingEdit = finishing;
        QLineEdit::keyPressEvent(event);
        if (!mImpl) return;
        mImpl->finishingEdit = false;
        // Return takes the completion as it stands.
        if (finishing) mImpl->completion.reset();
        mImpl->forgetMovedCompletion();
        if (typing && mImpl->autoComplete) mImpl->complete();
    }
    void focusOutEvent(QFocusEvent* event) override {
        if (mImpl) mImpl->finishingEdit = true;
        QLineEdit::focusOutEvent(event);
        if (!mImpl) return;
        mImpl->finishingEdit = false;
        // Leaving the field takes the completion as it stands.
        mImpl->completion.reset();
    }
    // A click or a drag that moves the cursor takes the completion.
    void mousePressEvent(QMouseEvent* event) override {
        QLineEdit::mousePressEvent(event);
        if (mImpl) mImpl->forgetMovedCompletion();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QLineEdit::mouseMoveEvent(event);
        if (mImpl) mImpl->forgetMovedCompletion();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (mImpl) mImpl->forgetMovedCompletion();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QLineEdit::mouseDoubleClickEvent(event);
        if (mImpl) mImpl->forgetMovedCompletion();
    }

private:
    ComboBox::Impl* mImpl;
};

}  // namespace

ComboBox::ComboBox() : Control(new QComboBox), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    auto* combo = static_cast<QComboBox*>(Widget());
    combo->setEditable(true);
    auto* edit = new ComboEdit(mImpl.get());
    combo->setLineEdit(edit);
    // Completion is ours (see Impl::complete): Qt's keeps the typed letters'
    // case. Typed text is never inserted as a row.
    edit->setCompleter(nullptr);
    // No length limit: QLineEdit would cut text at 32,767 characters.
    edit->setMaxLength(std::numeric_limits<int>::max());
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCurrentIndex(-1);
    mImpl->combo = combo;
    mImpl->edit = edit;
    QObject::connect(edit, &QLineEdit::textEdited, Context(), [this] { mImpl->userEdit = true; });
    QObject::connect(edit, &QLineEdit::textChanged, Context(), [this] {
        const bool edited = std::exchange(mImpl->userEdit, false);
        if (!edited) {
            // The program's text or a chosen row: no completion on show.
            mImpl->completion.reset();
        } else if (mImpl->completion && mImpl->keepTypedSpelling()) {
            return;  // the text set there has raised TextChanged
        }
        Dispatch([this] { Event_TextChanged(); });
    });
    QObject::connect(combo, &QComboBox::activated, Context(), [this](int) {
        if (mImpl->finishingEdit) return;
        Dispatch([this] { Event_Change(); });
    });
}

ComboBox::~ComboBox() {
    // The Control deletes the widgets after this; they must not call back.
    if (auto* edit = static_cast<ComboEdit*>(mImpl->edit.data())) edit->detach();
    if (mImpl->combo) QObject::disconnect(mImpl->combo.data(), nullptr, Context(), nullptr);
    if (mImpl->edit) QObject::disconnect(mImpl->edit.data(), nullptr, Context(), nullptr);
}

std::string ComboBox::Text() const { return fromQ(mImpl->edit->text()); }

void ComboBox::Text(const std::string& text) { mImpl->edit->setText(toQ(text)); }

int ComboBox::SelStart() const {
    const int start = mImpl->edit->selectionStart();
    return start >= 0 ? start : mImpl->edit->cursorPosition();
}

int ComboBox::SelLength() const { return static_cast<int>(mImpl->edit->selectedText().size()); }

std::string ComboBox::SelText() const { return fromQ(mImpl->edit->selectedText()); }

void ComboBox::SelectAll() { mImpl->edit->selectAll(); }

bool ComboBox::AutoComplete() const { return mImpl->autoComplete; }

void ComboBox::AutoComplete(bool on) { mImpl->autoComplete = on; }

void ComboBox::AddRow(const std::string& text) {
    mImpl->keepingText([&] { mImpl->combo->addItem(toQ(text)); });
    mImpl->tags.emplace_back();
}

void ComboBox::InsertRow(int row, const std::string& text) {
    if (row < 0 || row > ListCount())
        throw OutOfBoundsException("The combo box has no row " + std::to_string(row) + ".");
    mImpl->keepingText([&] { mImpl->combo->insertItem(row, toQ(text)); });
    mImpl->tags.insert(mImpl->tags.begin() + row, Variant());
}

void ComboBox::RemoveRow(int row) {
    mImpl->checkRow(row);
    mImpl->keepingText([&] {
        const int index = mImpl->combo->currentIndex();
        mImpl->combo->removeItem(row);
        if (index == row) mImpl->combo->setCurrentIndex(-1);
    });
    mImpl->tags.erase(mImpl->tags.begin() + row);
}

void ComboBox::DeleteAllRows() {
    mImpl->keepingText([&] { mImpl->combo->clear(); });
    mImpl->tags.clear();
}

int ComboBox::ListCount() const { return static_cast<int>(mImpl->tags.size()); }

std::string ComboBox::List(int row) const {
    mImpl->checkRow(row);
    return fromQ(mImpl->combo->itemText(row));
}

Variant ComboBox::RowTag(int row) const {
    mImpl->checkRow(row);
    return mImpl->tags[static_cast<size_t>(row)];
}

void ComboBox::RowTag(int row, Variant tag) {
    mImpl->checkRow(row);
    mImpl->tags[static_cast<size_t>(row)] = std::move(tag);
}

int ComboBox::ListIndex() const { return mImpl->combo->currentIndex(); }

void ComboBox::ListIndex(int row) {
    if (row == -1) {
        mImpl->keepingText([&] { mImpl->combo->setCurrentIndex(-1); });
        return;
    }
    mImpl->checkRow(row);
    mImpl->combo->setCurrentIndex(row);
    // setCurrentIndex shows the row's text only when the row changes.
    mImpl->edit->setText(mImpl->combo->itemText(row));
    Dispatch([this] { Event_Change(); });
}

void ComboBox::Event_Change() {
    if (Change) Change();
}

void ComboBox::Event_TextChanged() {
    if (TextChanged) TextChanged();
}

}  // namespace platform
