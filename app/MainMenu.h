#pragma once
// The application's one menu bar: File, Edit and Help with every item's
// name, caption, shortcut, kind and auto-enable flag. It has no behaviour:
// the application and the windows bind commands to the item names.
#include <memory>

#include "platform/MenuBar.h"

class MainMenu : public platform::MenuBar {
public:
    // Builds the three menus (Untitled1, Untitled2, Untitled3 in order).
    virtual void Constructor();
    virtual void Untitled1();  // File
    virtual void Untitled2();  // Edit
    virtual void Untitled3();  // Help
};

// The shared instance, created by the first call. The function has the
// class's name; write `class MainMenu` where the type is meant.
std::shared_ptr<class MainMenu> MainMenu();

// Releases the shared instance (after the event loop has ended).
void ReleaseMainMenu();
