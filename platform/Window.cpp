#include "platform/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Control.h"
#include "platform/MenuBar.h"
#include "platform/MenuBarWidget.h"
#include "platform/DialogHooks.h"
#include "platform/LaunchHooks.h"
#include "platform/QtRuntime.h"
#include "platform/WindowList.h"

namespace platform {

namespace {

// The content area: controls sit here at window coordinates. Keys that no
// control consumed propagate to it and reach the window's KeyDown.
class ContentWidget : public QWidget {
public:
    Window* owner = nullptr;
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onResize) onResize();
    }
};

class TopWidget : public QWidget {
public:
    Window* owner = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The close box: the framework decides (CancelClose, Close event).
        event->ignore();
        if (!owner) return;
        Window* w = owner;
        Dispatch([w] { w->Close(); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        const std::string key = Control::KeyText(event);
        if (!owner || key.empty()) {
            event->ignore();
            return;
        }
        Window* w = owner;
        const bool used = DispatchValue(false, [&] { return w->DeliverKey(key); });
        event->setAccepted(used);
    }
    bool event(QEvent* event) override {
        if (owner && event->type() == QEvent::WindowActivate) {
            owner->Activated(true);
        } else if (owner && event->type() == QEvent::WindowDeactivate) {
            owner->Activated(false);
        }
        return QWidget::event(event);
    }
};

}  // namespace

Window* WindowOfWidget(const QWidget* widget) {
    while (widget) {
        if (auto* top = dynamic_cast<const TopWidget*>(widget)) return top->owner;
        widget = widget->parentWidget();
    }
    return nullptr;
}

struct Window::Impl {
    QPointer<TopWidget> top;
    QPointer<ContentWidget> content;
    QVBoxLayout* layout = nullptr;
    QPointer<QWidget> menuBarWidget;
    struct Gaps {
        int right = 0;
        int bottom = 0;
    };
    std::map<const Control*, Gaps> gaps;
    bool applyingLocks = false;
};

Window::Window() : mImpl(std::make_unique<Impl>()) {
    EnsureQtApplication();
    auto* top = new TopWidget;
    top->owner = this;
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* content = new ContentWidget;
    content->owner = this;
    content->setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    mImpl->top = top;
    mImpl->content = content;
    mImpl->layout = layout;
    content->onResize = [this] { ApplyLocks(); };
    EnsureShortcutFilter();
    ApplyFlags();
    ApplySize();
}

Window::~Window() {
    // The derived window is gone already: its controls' handlers must not
    // run, not even for the focus change that hiding the window causes.
    for (auto& control : mControls) control->Detach();
    if (mImpl->content) mImpl->content->onResize = nullptr;
    if (mImpl->top) {
        mImpl->top->owner = nullptr;
        mImpl->top->hide();
        mImpl->top->deleteLater();
    }
}

QWidget* Window::QtWindow() const { return mImpl->top; }
QWidget* Window::QtContent() const { return mImpl->content; }

void Window::Construct() {
    Layout();
    CreateControls();
    WindowList::AddBehind(shared_from_this());
    mConstructed = true;
    for (size_t i = 0; i < mControls.size() && !mClosed; ++i) {
        auto control = mControls[i];
        control->Event_Open();
    }
    if (mClosed) return;
    Event_Open();
    if (mClosed || !mVisibleAtCreation) return;
    if (mShowWhenIdle)
        ShowLater();
    else
        Show();
}

void Window::ShowLater() {
    mShowPending = true;
    WindowList::BringToFront(this);
    std::weak_ptr<Window> weak = weak_from_this();
    QMetaObject::invokeMethod(
        mImpl->top,
        [weak] {
            auto window = weak.lock();
            if (window && window->mShowPending) Dispatch([&] { window->Show(); });
        },
        Qt::QueuedConnection);
}

// Title and geometry.
std::string Window::Title() const {
    return mImpl->top ? mImpl->top->windowTitle().toStdString() : std::string();
}
void Window::Title(const std::string& title) {
    if (mImpl->top) mImpl->top->setWindowTitle(QString::fromStdString(title));
}
int Window::Left() const { return mImpl->top ? mImpl->top->x() : 0; }
int Window::Top() const { return mImpl->top ? mImpl->top->y() : 0; }
void Window::Left(int x) {
    if (mImpl->top) mImpl->top->move(x, Top());
}
void Window::Top(int y) {
    if (mImpl->top) mImpl->top->move(Left(), y);
}
int Window::Width() const { return mImpl->content ? mImpl->content->width() : mWidth; }
int Window::Height() const { return mImpl->content ? mImpl->content->height() : mHeight; }
void Window::Width(int w) { Size(w, mHeight); }
void Window::Height(int h) { Size(mWidth, h); }
void Window::Size(int width, int height) {
    mWidth = std::clamp(width, mMinWidth, mMaxWidth);
    mHeight = std::clamp(height, mMinHeight, mMaxHeight);
    ApplySize();
}
void Window::MinSize(int width, int height) {
    mMinWidth = width;
    mMinHeight = height;
    ApplySize();
}
void Window::MaxSize(int width, int height) {
    mMaxWidth = width;
    mMaxHeight = height;
    ApplySize();
}
void Window::Resizable(bool on) {
    mResizable = on;
    ApplySize();
    ApplyFlags();
}

void Window::ApplySize() {
    auto* content = mImpl->content.data();
    auto* top = mImpl->top.data();
    if (!content || !top) return;
    const int barHeight = mImpl->menuBarWidget ? mImpl->menuBarWidget->sizeHint().height() : 0;
    if (mResizable) {
        // The window's own limits follow the content's (menu bar added), so
        // the window system is told the maximum as well as the minimum and
        // cannot make the window larger than its content may grow.
        mImpl->layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        content->setMinimumSize(mMinWidth, mMinHeight);
        content->setMaximumSize(mMaxWidth, mMaxHeight);
    } else {
        content->setFixedSize(mWidth, mHeight);
        mImpl->layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    content->resize(mWidth, mHeight);
    top->resize(mWidth, mHeight + barHeight);
}

void Window::Frame(int kind) {
    mFrame = kind;
    ApplyFlags();
}
void Window::CloseButton(bool on) {
    mCloseButton = on;
    ApplyFlags();
}
void Window::MinimizeButton(bool on) {
    mMinimizeButton = on;
    ApplyFlags();
}
void Window::MaximizeButton(bool on) {
    mMaximizeButton = on;
    ApplyFlags();
}

void Window::ApplyFlags() {
    auto* top = mImpl->top.data();
    if (!top) return;
    Qt::WindowFlags flags;
    switch (mFrame) {
        case 1:
        case 2: flags = Qt::Dialog; break;
        case 3:
        case 7: flags = Qt::Tool; break;
        case 8: flags = Qt::Sheet; break;
        default: flags = Qt::Window; break;
    }
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (mCloseButton) flags |= Qt::WindowCloseButtonHint;
    if (mMinimizeButton && (mFrame == 0)) flags |= Qt::WindowMinimizeButtonHint;
    if (mMaximizeButton && mResizable && mFrame == 0) flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = top->isVisible();
    top->setWindowFlags(flags);
    if (wasVisible) top->show();
}

void Window::HasBackColor(bool on) {
    mHasBackColor = on;
    BackColor(mBackColor);
}
void Window::BackColor(uint32_t rgb) {
    mBackColor = rgb & 0xFFFFFF;
    auto* content = mImpl->content.data();
    if (!content) return;
    if (mHasBackColor) {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(mBackColor));
        content->setPalette(palette);
        content->setAutoFillBackground(true);
    } else {
        content->setPalette(QPalette());
        content->setAutoFillBackground(false);
    }
}

bool Window::Visible() const {
    if (!mConstructed) return mVisibleAtCreation;
    if (mShowPending) return true;
    return mImpl->top && mImpl->top->isVisible();
}
void Window::Visible(bool on) {
    if (!mConstructed) {
        mVisibleAtCreation = on;
        return;
    }
    if (on) {
        Show();
    } else {
        Hide();
    }
}

void Window::MenuBar(std::shared_ptr<platform::MenuBar> bar) {
    mMenuBar = std::move(bar);
    if (mImpl->menuBarWidget) {
        mImpl->layout->setMenuBar(nullptr);
        mImpl->menuBarWidget->deleteLater();
        mImpl->menuBarWidget = nullptr;
    }
    if (mMenuBar) {
        QWidget* widget = CreateMenuBarWidget(*mMenuBar, mImpl->top);
        mImpl->menuBarWidget = widget;
        mImpl->layout->setMenuBar(widget);
    }
    ApplySize();
}

// Controls.
void Window::AddControl(const std::shared_ptr<Control>& control, const std::string& name) {
    if (!control) throw NilObjectException("A nil control was added to a window.");
    control->Name(name);
    mControls.push_back(control);
    control->AttachTo(this);
    ControlMoved(*control);
    if (mConstructed) control->Event_Open();
}

std::shared_ptr<Control> Window::ControlAt(int index) const {
    if (index < 0 || index >= ControlCount()) throw OutOfBoundsException();
    return mControls[static_cast<size_t>(index)];
}

std::shared_ptr<Control> Window::ControlNamed(const std::string& name) const {
    for (const auto& control : mControls) {
        if (control->Name() == name) return control;
    }
    return nullptr;
}

std::shared_ptr<Control> Window::Focus() const {
    for (const auto& control : mControls) {
        if (control->HasFocus()) return control;
    }
    return nullptr;
}

void Window::ClearFocus() {
    auto* top = mImpl->top.data();
    if (!top) return;
    if (QWidget* focus = top->focusWidget()) focus->clearFocus();
    // The content area takes the focus so that keys reach the window.
    if (mImpl->content) mImpl->content->setFocus(Qt::OtherFocusReason);
}

void Window::ControlMoved(Control& control) {
    if (mImpl->applyingLocks) return;
    Impl::Gaps gaps;
    gaps.right = Width() - (control.Left() + control.Width());
    gaps.bottom = Height() - (control.Top() + control.Height());
    mImpl->gaps[&control] = gaps;
}

void Window::ApplyLocks() {
    if (mImpl->applyingLocks) return;
    mImpl->applyingLocks = true;
    const int width = Width();
    const int height = Height();
    for (const auto& control : mControls) {
        auto found = mImpl->gaps.find(control.get());
        if (found == mImpl->gaps.end()) continue;
        const Impl::Gaps gaps = found->second;
        int left = control->Left(), top = control->Top();
        int w = control->Width(), h = control->Height();
        if (control->LockRight()) {
            if (control->LockLeft()) {
                w = std::max(0, width - gaps.right - left);
            } else {
                left = width - gaps.right - w;
            }
        }
        if (control->LockBottom()) {
            if (control->LockTop()) {
                h = std::max(0, height - gaps.bottom - top);
            } else {
                top = height - gaps.bottom - h;
            }
        }
        control->SetBounds(left, top, w, h);
    }
    mImpl->applyingLocks = false;
    Dispatch([this] { Event_Resized(); });
}

void Window::SystemSizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const {
    minWidth = minHeight = maxWidth = maxHeight = 0;
    QWidget* top = mImpl->top.data();
    if (!top) return;
    mImpl->layout->activate();
    QSize least = top->minimumSize(), most = top->maximumSize();
    if (QWindow* handle = top->windowHandle()) {
        least = handle->minimumSize();
        most = handle->maximumSize();
    }
    minWidth = least.width();
    minHeight = least.height();
    maxWidth = most.width();
    maxHeight = most.height();
}

// Showing and closing.
void Window::Show() {
    mShowPending = false;
    if (mClosed || !mImpl->top) return;
    if (!mImpl->top->isVisible()) LaunchHooks::WindowShown(Title());
    if (!mPlaced) {
        mPlaced = true;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (mPlacement == 2 && screen) {
            const QRect area = screen->availableGeometry();
            const QSize size = mImpl->top->size();
            mImpl->top->move(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2);
        }
    }
    if (mImpl->top->isMinimized())
        mImpl->top->setWindowState(mImpl->top->windowState() & ~Qt::WindowMinimized);
    mImpl->top->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) mImpl->top->raise();
    mImpl->top->activateWindow();
    WindowList::BringToFront(this);
}

void Window::Minimize() {
    if (!mClosed && mImpl->top) mImpl->top->setWindowState(mImpl->top->windowState() | Qt::WindowMinimized);
}

bool Window::Minimized() const { return mImpl->top && mImpl->top->isMinimized(); }

void Window::Hide() {
    mShowPending = false;
    if (mImpl->top) mImpl->top->hide();
}

void Window::Close() {
    if (mClosed || mClosing) return;
    // Closing the window would end its sheet's loop and, with the last
    // window, the program: the sheet's typed text would be gone.
    if (auto sheet = OpenSheet()) {
        Beep();
        sheet->BringModalForward();
        return;
    }
    mClosing = true;
    bool cancelled = false;
    try {
        cancelled = Event_CancelClose(Application::QuitRequested());
    } catch (...) {
        mClosing = false;
        throw;
    }
    if (cancelled) {
        mClosing = false;
        return;
    }
    // The window closes even when its Close handler fails; the failure
    // then travels on to the caller.
    try {
        Event_Close();
    } catch (...) {
        FinishClose();
        throw;
    }
    FinishClose();
}

void Window::FinishClose() {
    auto keepAlive = shared_from_this();
    mClosed = true;
    mClosing = false;
    mShowPending = false;
    Window* parent = ModalParent();
    const bool hadKeyboard = mImpl->top && mImpl->top->isActiveWindow();
    if (mImpl->top) mImpl->top->hide();
    // The keyboard goes back to the window the sheet was shown within:
    // without a window manager to hand it back, keys would reach no window
    // (Quit, typed next, would go nowhere).
    if (parent && hadKeyboard && !parent->IsClosed() && parent->QtWindow())
        parent->QtWindow()->activateWindow();
    if (mModalLoop) static_cast<QEventLoop*>(mModalLoop)->quit();
    WindowList::Remove(this);
    Application* app = Application::Current();
    if (app && app->AutoQuit() && Application::WindowCount() == 0 &&
        !Application::QuitRequested()) {
        Application::Quit(0);
    }
}

std::shared_ptr<Window> Window::OpenSheet() const {
    for (int i = 0; i < Application::WindowCount(); ++i) {
        auto window = Application::Window(i);
        if (!window || window->IsClosed()) continue;
        // A sheet on a sheet of this window counts too: it blocks this one.
        for (Window* up = window->ModalParent(); up; up = up->ModalParent()) {
            if (up == this) return window;
        }
    }
    return nullptr;
}

void Window::BringModalForward() {
    if (mClosed) return;
    if (Window* parent = ModalParent(); parent && parent->Minimized()) parent->Show();
    // A window moved out of sight would wait there for an answer the user
    // cannot give, and keep refusing Quit: it comes back whole onto the
    // screen it stands on (else its parent's, else the main one).
    if (QWidget* top = mImpl->top.data()) {
        const QRect frame = top->frameGeometry();
        QScreen* screen = QGuiApplication::screenAt(frame.center());
        if (!screen && ModalParent() && ModalParent()->QtWindow())
            screen = ModalParent()->QtWindow()->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Larger than the screen: its top left corner (the title, the
            // first fields) stays in sight.
            const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
            const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
            if (x != frame.left() || y != frame.top()) top->move(x, y);
        }
    }
    // In front and active: the keys go to it, to the field the user was in.
    Show();
}

void Window::ShowModalWithin(Window* parent) {
    if (mClosed || mModalLoop) return;
    auto self = shared_from_this();
    auto* top = mImpl->top.data();
    if (!top) return;
    const bool sheet = parent && parent != this && parent->QtWindow();
    // A sheet comes over its parent: a parent still to appear appears first.
    if (sheet && parent->mShowPending) parent->Show();
    if (sheet) {
        top->setParent(parent->QtWindow(), top->windowFlags() | Qt::Sheet);
        top->setWindowModality(Qt::WindowModal);
    } else {
        top->setWindowModality(Qt::ApplicationModal);
    }
    if (!WindowList::Contains(this)) WindowList::Add(self);

    QEventLoop loop;
    // A hook watching sheets (the tests') may end the loop and close the
    // sheet for good; its watch is declared after the loop so that it goes
    // first.
    std::shared_ptr<void> watch;
    if (const auto& hook = DialogHooks::Installed().sheet) {
        auto end = [this, &loop] {
            loop.quit();
            Dispatch([this] {
                if (!mClosed) FinishClose();  // past a refusing Event_CancelClose
            });
        };
        if (!hook(*this, end, watch)) return;
    }
    // The modal state lasts exactly as long as this call: whatever ends it,
    // a failure to show included, the window holds Quit and its parent's
    // Close no longer.
    struct ModalState {
        Window& window;
        ~ModalState() {
            window.mModalLoop = nullptr;
            window.mModalParent = nullptr;
        }
    } modalState{*this};
    mModalLoop = &loop;
    mModalParent = sheet ? parent : nullptr;
    try {
        Show();
    } catch (...) {
        // A sheet that could not be shown is done with: left open it would
        // stand, unseen, in front of every window in the window list.
        if (!mClosed) FinishClose();
        throw;
    }
    if (!mClosed) loop.exec();
}

// Menu handlers.
void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    mMenuHandlers[itemName] = std::move(handler);
}
bool Window::HasMenuHandler(const std::string& itemName) const {
    return mMenuHandlers.count(itemName) > 0;
}
bool Window::HandleMenuCommand(const std::string& itemName) {
    auto found = mMenuHandlers.find(itemName);
    if (found == mMenuHandlers.end() || !found->second) return false;
    auto handler = found->second;  // the handler may rebind or close
    return handler();
}

bool Window::DeliverKey(const std::string& key) { return Event_KeyDown(key); }

void Window::Activated(bool active) {
    if (mClosed) return;
    if (active) {
        WindowList::BringToFront(this);
        Dispatch([this] { Event_Activate(); });
    } else {
        Dispatch([this] { Event_Deactivate(); });
    }
}

}  // namespace platform
