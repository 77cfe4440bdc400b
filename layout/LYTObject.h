#pragma once
// Root of the print layout tree: a size in inches with bounds, a style
// dictionary read with defaults, and the copying of style from one object
// to another. Lengths are inches; pixels appear only when drawing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Dictionary.h"
#include "platform/Variant.h"

namespace platform {
class Graphics;
}
class LYTRuler;

class LYTObject : public std::enable_shared_from_this<LYTObject> {
public:
    virtual ~LYTObject() = default;

    // Makes an object of a layout class and runs its Constructor, so that
    // the set-up reaches the most-derived class.
    template <class T>
    static std::shared_ptr<T> make() {
        auto object = std::make_shared<T>();
        object->Constructor();
        return object;
    }

    double MaxHeight = 0.0;
    double MaxWidth = 0.0;
    double Height = 0.0;
    double Width = 0.0;
    double MinWidth = 0.0;
    double MinHeight = 0.0;
    std::shared_ptr<platform::Dictionary> properties;
    std::string name;
    platform::Variant tag;

    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    // Draws with the top-left corner at device pixel (x, y).
    virtual bool Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                        const std::shared_ptr<LYTRuler>& ruler);
    virtual void Constructor();
    virtual platform::Variant FindAttribute(const std::string& key,
                                            const platform::Variant& defaultValue);
    virtual double getWidth();
    virtual double getHeight();
    virtual void inheritDefaults(const std::shared_ptr<LYTObject>& other);

protected:
    // Raised by Constructor once properties exists.
    virtual void Event_Created() {}

    // The style dictionary; a missing one (no Constructor) is a nil object.
    platform::Dictionary& style();
};
