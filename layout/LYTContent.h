#pragma once
// A box that the layout document places on a page: its position there,
// block or inline flow, text set-up from its style keys, its background
// and a debug outline. Text is measured in one shared 1 by 1 picture.
#include "layout/LYTObject.h"

namespace platform {
class Picture;
}

class LYTContent : public LYTObject {
public:
    bool Inline = false;
    double position_x = 0.0;
    double position_y = 0.0;
    int32_t render_line = 0;  // reserved

    // Lets the box size itself for the space given; the base does nothing.
    virtual void AutoSize(double width, double height, const std::shared_ptr<LYTRuler>& ruler);
    // Outlines the box in red while BOUNDING_BOX is on; x, y is the page's
    // device position.
    virtual void DEBUG_DrawPixelRect(const std::shared_ptr<platform::Graphics>& g, int32_t x,
                                     int32_t y, const std::shared_ptr<LYTRuler>& ruler);
    // Text size, font, bold and (unless measuring) colour from the style.
    virtual void setupForGraphics(const std::shared_ptr<platform::Graphics>& g, bool measuring);
    // Fills the box with its own "background-color", when it has one.
    virtual void Render_Block_Defaults(const std::shared_ptr<platform::Graphics>& g, int32_t x,
                                       int32_t y, const std::shared_ptr<LYTRuler>& ruler);

    static int32_t valueType(const std::string& value);
    // The drawing context of a 1 by 1 picture made on first use and kept
    // for the process: rows measure their text here, without a printer.
    static std::shared_ptr<platform::Graphics> measuringContext();

    static bool BOUNDING_BOX();
    static void BOUNDING_BOX(bool on);

private:
    static bool sBoundingBox;
    static std::shared_ptr<platform::Picture> tContextPic;
    static std::shared_ptr<platform::Graphics> tContext;
};
