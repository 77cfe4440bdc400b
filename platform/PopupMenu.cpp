#include "platform/PopupMenu.h"

#include <QComboBox>
#include <QPointer>

#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"

namespace platform {

namespace {

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

struct PopupMenu::Impl {
    QPointer<QComboBox> combo;
    std::vector<Variant> tags;

    void checkRow(int row) const {
        if (row < 0 || row >= static_cast<int>(tags.size()))
            throw OutOfBoundsException("The popup menu has no row " + std::to_string(row) + ".");
    }
};

PopupMenu::PopupMenu() : Control(new QComboBox), mImpl(std::make_unique<Impl>()) {
    auto* combo = static_cast<QComboBox*>(Widget());
    combo->setEditable(false);
    combo->setFocusPolicy(Qt::TabFocus);
    mImpl->combo = combo;
    // Every change of the selected row, also one the program makes or the
    // emptying of the popup, raises Change at once.
    QObject::connect(combo, &QComboBox::currentIndexChanged, Context(),
                     [this](int) { Dispatch([this] { Event_Change(); }); });
}

PopupMenu::~PopupMenu() {
    // The Control deletes the widget after this; it must not call back.
    if (mImpl->combo) QObject::disconnect(mImpl->combo.data(), nullptr, Context(), nullptr);
}

void PopupMenu::AddRow(const std::string& text) {
    // Qt selects the first row added to an empty popup; this popup selects
    // nothing by itself.
    {
        const int index = mImpl->combo->currentIndex();
        QSignalBlocker block(mImpl->combo.data());
        mImpl->combo->addItem(toQ(text));
        mImpl->combo->setCurrentIndex(index);
    }
    mImpl->tags.emplace_back();
}

void PopupMenu::InsertRow(int row, const std::string& text) {
    if (row < 0 || row > ListCount())
        throw OutOfBoundsException("The popup menu has no row " + std::to_string(row) + ".");
    {
        const int index = mImpl->combo->currentIndex();
        QSignalBlocker block(mImpl->combo.data());
        mImpl->combo->insertItem(row, toQ(text));
        // The selected row keeps its item; its number moves up by one.
        mImpl->combo->setCurrentIndex(index >= row && index >= 0 ? index + 1 : index);
    }
    mImpl->tags.insert(mImpl->tags.begin() + row, Variant());
}

void PopupMenu::RemoveRow(int row) {
    mImpl->checkRow(row);
    const int index = mImpl->combo->currentIndex();
    if (index == row) {
        // Losing the selected row deselects; that is a change.
        mImpl->combo->setCurrentIndex(-1);
    }
    {
        QSignalBlocker block(mImpl->combo.data());
        const int kept = mImpl->combo->currentIndex();
        mImpl->combo->removeItem(row);
        mImpl->combo->setCurrentIndex(kept > row ? kept - 1 : kept);
    }
    mImpl->tags.erase(mImpl->tags.begin() + row);
}

void PopupMenu::DeleteAllRows() {
    // Deselect first (raising Change while the rows and tags still exist),
    // then drop the rows quietly.
    mImpl->combo->setCurrentIndex(-1);
    {
        QSignalBlocker block(mImpl->combo.data());
        mImpl->combo->clear();
    }
    mImpl->tags.clear();
}

int PopupMenu::ListCount() const { return static_cast<int>(mImpl->tags.size()); }

std::string PopupMenu::List(int row) const {
    mImpl->checkRow(row);
    return mImpl->combo->itemText(row).toUtf8().toStdString();
}

Variant PopupMenu::RowTag(int row) const {
    mImpl->checkRow(row);
    return mImpl->tags[static_cast<size_t>(row)];
}

void PopupMenu::RowTag(int row, Variant tag) {
    mImpl->checkRow(row);
    mImpl->tags[static_cast<size_t>(row)] = std::move(tag);
}

int PopupMenu::ListIndex() const { return mImpl->combo->currentIndex(); }

void PopupMenu::ListIndex(int row) {
    if (row != -1) mImpl->checkRow(row);
    mImpl->combo->setCurrentIndex(row);
}

std::string PopupMenu::Text() const {
    const int index = mImpl->combo->currentIndex();
    return index < 0 ? std::string() : mImpl->combo->itemText(index).toUtf8().toStdString();
}

void PopupMenu::Event_Change() {
    if (Change) Change();
}

}  // namespace platform
