#pragma once
// Small helpers the editor sheets use to place their controls: create,
// add under a name, set bounds and the usual properties.
#include <memory>
#include <string>

#include "platform/PushButton.h"
#include "platform/StaticText.h"
#include "platform/Window.h"

namespace EditorControls {

template <class T>
std::shared_ptr<T> Place(platform::Window& window, const std::string& name, int left, int top, int width,
                         int height) {
    auto control = std::make_shared<T>();
    window.AddControl(control, name);
    control->SetBounds(left, top, width, height);
    return control;
}

// A single-line label 20 pixels high.
inline std::shared_ptr<platform::StaticText> Label(platform::Window& window, const std::string& name, int left,
                                                   int top, int width, const std::string& caption,
                                                   int align = platform::StaticText::AlignDefault) {
    auto text = Place<platform::StaticText>(window, name, left, top, width, 20);
    text->Text(caption);
    text->TextAlign(align);
    return text;
}

// A push button 20 pixels high.
inline std::shared_ptr<platform::PushButton> Button(platform::Window& window, const std::string& name, int left,
                                                    int top, int width, const std::string& caption) {
    auto button = Place<platform::PushButton>(window, name, left, top, width, 20);
    button->Caption(caption);
    return button;
}

}  // namespace EditorControls
