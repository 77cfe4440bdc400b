/*
 * Builds Qt menu bars from MenuItem trees and decides which items are enabled and who serves a
 * chosen command. Each menu is refilled from its item tree and re-enabled just before it shows. An
 * application-wide event filter turns Ctrl or Meta key presses into commands, re-running enabling
 * first. Enabling (served) and running (RunCommand) check the same sources in the same order: the
 * front window's handler, the application's handler, Quit, the Ctrl+W close item, then the
 * text-editing services on the focused field.
 */
#include "platform/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/MenuBarWidget.h"
#include "platform/MenuShortcut.h"
#include "platform/QtRuntime.h"
#include "platform/Window.h"
#include "platform/WindowList.h"

namespace platform {

namespace {

// The text-editing services work on the focused text field.
QWidget* focusedText() {
    // Answers the focused widget only when it is a line edit, text edit or plain text edit; any
    // other focus gives nullptr, so no edit service is offered.
    QWidget* focus = QApplication::focusWidget();
    // An editable combo box keeps the focus itself; its text is its line
    // edit's.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) focus = combo->lineEdit();
    // A non-editable combo box has no line edit, so the mapping above leaves null and this check
    // fails.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus)) {
        return focus;
    }
    return nullptr;
}

enum class EditService { None, Undo, Redo, Cut, Copy, Paste, Clear, SelectAll };

// No name maps to Redo; Redo is reached only through the key filter's Ctrl+Shift+Z and Ctrl+Y.
EditService editServiceOf(const std::string& name) {
    if (name == "EditUndo") return EditService::Undo;
    if (name == "EditCut") return EditService::Cut;
    if (name == "EditCopy") return EditService::Copy;
    if (name == "EditPaste") return EditService::Paste;
    if (name == "EditClear") return EditService::Clear;
    if (name == "EditSelectAll") return EditService::SelectAll;
    return EditService::None;
}

// Reads the field's read-only, selection and undo state, then decides per service. Example: a
// read-only line edit with text selected allows Copy and Select All, but not Cut, Clear, Paste or
// Undo.
bool editAvailable(EditService service) {
    QWidget* focus = focusedText();
    if (!focus || service == EditService::None) return false;
    bool readOnly = false, hasSelection = false, canUndo = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        readOnly = line->isReadOnly();
        hasSelection = line->hasSelectedText();
        canUndo = line->isUndoAvailable();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        readOnly = text->isReadOnly();
        hasSelection = text->textCursor().hasSelection();
        canUndo = text->document()->isUndoAvailable();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        readOnly = plain->isReadOnly();
        hasSelection = plain->textCursor().hasSelection();
        canUndo = plain->document()->isUndoAvailable();
    }
    switch (service) {
        case EditService::Undo: return !readOnly && canUndo;
        case EditService::Redo: return !readOnly;
        case EditService::Cut:
        case EditService::Clear: return !readOnly && hasSelection;
        case EditService::Copy: return hasSelection;
        case EditService::Paste: return !readOnly && !QApplication::clipboard()->text().isEmpty();
        case EditService::SelectAll: return true;
        case EditService::None: return false;
    }
    return false;
}

// A line edit is handled on its own because its Clear is del(); text edits and plain text edits
// share member names, so one generic lambda serves both.
void performEdit(EditService service) {
    QWidget* focus = focusedText();
    if (!focus) return;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (service) {
            case EditService::Undo: line->undo(); break;
            case EditService::Redo: line->redo(); break;
            case EditService::Cut: line->cut(); break;
            case EditService::Copy: line->copy(); break;
            case EditService::Paste: line->paste(); break;
            case EditService::Clear: line->del(); break;
            case EditService::SelectAll: line->selectAll(); break;
            case EditService::None: break;
        }
        return;
    }
    auto run = [service](auto* edit) {
        switch (service) {
            case EditService::Undo: edit->undo(); break;
            case EditService::Redo: edit->redo(); break;
            case EditService::Cut: edit->cut(); break;
            case EditService::Copy: edit->copy(); break;
            case EditService::Paste: edit->paste(); break;
            // The copied cursor still edits the same document, so removing its selection clears
            // the field's selection.
            case EditService::Clear: edit->textCursor().removeSelectedText(); break;
            case EditService::SelectAll: edit->selectAll(); break;
            case EditService::None: break;
        }
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) run(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) run(plain);
}

// The Close item is recognised by its shortcut, not its name: any item whose shortcut parses to
// Ctrl+W.
bool isCloseShortcut(const MenuItem& item) {
    return ParseMenuShortcut(item.KeyboardShortcut()) == QKeySequence(Qt::CTRL | Qt::Key_W);
}

// The Close command closes the front window only where the window offers
// a close box: a sheet without one ends through its own buttons, and
// closing it would throw away what was typed in it.
bool closable(const Window* front) { return front && front->CloseButton(); }

// Answers whether anything would take the command, in the order RunCommand tries them; the close
// item counts only when the front window has a close box.
bool served(MenuItem& item, Window* front) {
    const std::string& name = item.Name();
    if (front && front->HasMenuHandler(name)) return true;
    Application* app = Application::Current();
    if (app && app->HasMenuHandler(name)) return true;
    if (item.ItemKind() == MenuItem::Kind::Quit) return true;
    if (isCloseShortcut(item)) return closable(front);
    return editAvailable(editServiceOf(name));
}

// Items with AutoEnable off are disabled, menus and separators enabled, leaves enabled only when
// served. The recursion runs into every child, so a disabled menu's items still get their own
// state.
void autoEnable(MenuItem& item, Window* front) {
    for (int i = 0; i < item.Count(); ++i) {
        MenuItem& child = *item.Item(i);
        if (!child.AutoEnable()) {
            child.Enabled(false);
        } else if (child.Count() > 0 || child.IsSeparator()) {
            child.Enabled(true);
        } else {
            child.Enabled(served(child, front));
        }
        autoEnable(child, front);
    }
}

void fillMenu(QMenu* menu, MenuItem& item, MenuBar& bar);

// Keeps a Qt menu in step with its item: refilled and enabled when it
// opens.
void attachMenu(QMenu* menu, MenuItem& item, MenuBar& bar) {
    // Weak pointers keep the connection from holding the item or bar alive; both must already be
    // owned by a shared_ptr for shared_from_this to work.
    std::weak_ptr<MenuItem> weakItem = item.shared_from_this();
    std::weak_ptr<MenuItem> weakBar = bar.shared_from_this();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, weakItem, weakBar] {
        auto it = weakItem.lock();
        // The bar was stored as a MenuItem pointer; it is cast back to reach UpdateEnabling.
        auto b = std::static_pointer_cast<MenuBar>(weakBar.lock());
        if (!it || !b) return;
        // Enabling runs before the refill, with nullptr meaning the application's front window.
        Dispatch([&] { b->UpdateEnabling(nullptr); });
        fillMenu(menu, *it, *b);
    });
    fillMenu(menu, item, bar);
}

void fillMenu(QMenu* menu, MenuItem& item, MenuBar& bar) {
    menu->clear();
    for (int i = 0; i < item.Count(); ++i) {
        auto child = item.Item(i);
        if (child->Count() > 0) {
            auto* sub = menu->addMenu(QString::fromStdString(child->Text()));
            attachMenu(sub, *child, bar);
        } else {
            // The item's own QAction is added, so the enabled and checked state set on the item is
            // what the menu shows.
            menu->addAction(child->Action());
        }
    }
}

// Turns key combinations into menu commands for our windows.
class ShortcutFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers();
        // Only combinations with Ctrl or Meta can be shortcuts; every other key passes on
        // untouched.
        if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        // A key the receiver ignores is offered to its parents too; each
        // offer finds the same (or no) item, and a handled key stops there.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        Window* window = WindowOfWidget(widget);
        if (!window) return false;
        std::shared_ptr<MenuBar> bar = window->MenuBar();
        if (!bar && Application::Current()) bar = Application::Current()->MenuBar();
        // The keypad flag is dropped so a keypad key matches the same shortcut as its
        // main-keyboard twin.
        MenuItem* item = bar ? bar->FindShortcut(key->key(), int(modifiers & ~Qt::KeypadModifier)) : nullptr;
        // Holds the window alive through the dispatch, since the command may close it.
        auto keepWindow = window->shared_from_this();
        if (!item) {
            const auto combination = QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key->key()));
            // Ctrl+W closes the front window even where no menu offers it
            // (a window it cannot close beeps).
            if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
                Dispatch([&] {
                    if (closable(window))
                        window->Close();
                    else
                        Beep();
                });
                return true;
            }
            // Redo in a text field: Ctrl+Shift+Z, and Ctrl+Y as on other
            // desktops (Qt's own text fields know only one of them here).
            if ((combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
                 combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) &&
                editAvailable(EditService::Redo)) {
                performEdit(EditService::Redo);
                return true;
            }
            // No shortcut applies: the key goes on to the widget as usual.
            return false;
        }
        auto keepItem = item->shared_from_this();
        // Enabling is re-run for this window before the check, so a disabled item beeps instead of
        // running. Returning true keeps the key from the widget either way.
        Dispatch([&] {
            bar->UpdateEnabling(window);
            if (item->Enabled()) {
                MenuBar::RunCommand(*item, window);
            } else {
                Beep();
            }
        });
        return true;
    }
};

}  // namespace

// Every bar ensures the shortcut filter exists, so shortcuts work once any bar has been made.
MenuBar::MenuBar() { EnsureShortcutFilter(); }
MenuBar::~MenuBar() = default;

void MenuBar::UpdateEnabling(Window* front) {
    // Holds the front window for the whole pass; the raw pointer alone would not keep it alive.
    std::shared_ptr<Window> keep;
    if (!front) {
        keep = Application::FrontWindow();
        front = keep.get();
    }
    // The automatic pass comes first, then the window's and the application's events, so their
    // choices override it.
    autoEnable(*this, front);
    if (front) front->Event_EnableMenuItems();
    if (Application* app = Application::Current()) app->Event_EnableMenuItems();
}

bool MenuBar::RunCommand(MenuItem& item, Window* front) {
    const std::string name = item.Name();
    if (front && front->HandleMenuCommand(name)) return true;
    Application* app = Application::Current();
    if (app && app->HandleMenuCommand(name)) return true;
    if (item.ItemKind() == MenuItem::Kind::Quit) {
        Application::Quit(0);
        return true;
    }
    if (isCloseShortcut(item) && closable(front)) {
        front->Close();
        return true;
    }
    const EditService service = editServiceOf(name);
    // An edit service runs only when a text field has the focus; otherwise nothing served the
    // command and false is answered.
    if (service != EditService::None && focusedText()) {
        performEdit(service);
        return true;
    }
    return false;
}

QWidget* CreateMenuBarWidget(MenuBar& bar, QWidget* parent) {
    auto* widget = new QMenuBar(parent);
    // The bar stays inside the window rather than moving to a platform-wide menu bar.
    widget->setNativeMenuBar(false);
    for (int i = 0; i < bar.Count(); ++i) {
        auto menuItem = bar.Item(i);
        auto* menu = widget->addMenu(QString::fromStdString(menuItem->Text()));
        attachMenu(menu, *menuItem, bar);
    }
    return widget;
}

void EnsureShortcutFilter() {
    // The static pointer makes later calls return at once, so the filter is installed only once.
    static ShortcutFilter* filter = nullptr;
    if (filter) return;
    EnsureQtApplication();
    filter = new ShortcutFilter;
    // Parented to the application object, so it is deleted along with it; the application must
    // exist first, hence EnsureQtApplication above.
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace platform
