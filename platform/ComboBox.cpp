#include "platform/ComboBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <limits>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"

namespace platform {

namespace {

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQ(const QString& text) { return text.toUtf8().toStdString(); }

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
                return;
            }
        }
    }

    // Runs a change of the rows with the text, its selection and the chosen
    // row kept as they were: Qt would otherwise choose the first row added
    // to an empty list and show its text.
    template <class Change>
    void keepingText(Change change) {
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        const int selStart = edit->selectionStart();
        const int selLength = static_cast<int>(edit->selectedText().size());
        const int index = combo->currentIndex();
        QSignalBlocker blockCombo(combo.data());
        QSignalBlocker blockEdit(edit.data());
        change();
        if (combo->currentIndex() != index && index < combo->count()) combo->setCurrentIndex(index);
        if (edit->text() != text) edit->setText(text);
        if (selStart >= 0 && selLength > 0) {
            if (selStart + selLength == cursor)
                edit->setSelection(selStart, selLength);
            else
                edit->setSelection(selStart + selLength, -selLength);
        } else {
            edit->setCursorPosition(cursor);
        }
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
        mImpl->finishingEdit = finishing;
        QLineEdit::keyPressEvent(event);
        if (mImpl) mImpl->finishingEdit = false;
        if (mImpl && typing && mImpl->autoComplete) mImpl->complete();
    }
    void focusOutEvent(QFocusEvent* event) override {
        if (mImpl) mImpl->finishingEdit = true;
        QLineEdit::focusOutEvent(event);
        if (mImpl) mImpl->finishingEdit = false;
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
    QObject::connect(edit, &QLineEdit::textChanged, Context(),
                     [this] { Dispatch([this] { Event_TextChanged(); }); });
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
