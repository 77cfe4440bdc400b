#pragma once
// Private to platform/: the framework's list of open windows, front first.
#include <memory>

class QWidget;

namespace platform {

class Window;

namespace WindowList {
void Add(const std::shared_ptr<Window>& window);        // at the front
void AddBehind(const std::shared_ptr<Window>& window);  // at the back
void Remove(Window* window);  // released later, never during its own handler
void BringToFront(Window* window);
bool Contains(const Window* window);
}  // namespace WindowList

// The framework window that contains the Qt widget, or nullptr.
Window* WindowOfWidget(const QWidget* widget);

}  // namespace platform
