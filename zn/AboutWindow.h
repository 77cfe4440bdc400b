#pragma once
// The about box: the application's icon, name, version line and copyright
// in a small ordinary window. Made and kept by ZNAboutBoxKit, one at a time.
#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform {
class Canvas;
class Picture;
class StaticText;
}  // namespace platform

class AboutWindow : public platform::Window {
public:
    std::shared_ptr<platform::StaticText> StaticAppName;
    std::shared_ptr<platform::Canvas> IconView;
    std::shared_ptr<platform::StaticText> StaticCopyright;
    std::shared_ptr<platform::StaticText> StaticText1;

    // Shows the icon, the name and the copyright line; titles the window
    // "About " and the name.
    virtual void Setup(const std::shared_ptr<platform::Picture>& icon, const std::string& name,
                       const std::string& copyright);

    virtual void StaticAppName_Open();
    virtual void StaticText1_Open();
    virtual void AddMenuHandlers();
    void Event_Close() override;
    void Event_EnableMenuItems() override;
    virtual bool FileClose_Action();

    // The version line for the given version fields: "2.1 (2.1.0b3)".
    static std::string VersionLine(int major, int minor, int bug, int stage, int nonRelease);

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();
};
