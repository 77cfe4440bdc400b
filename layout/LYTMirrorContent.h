#pragma once
// Shows one shared content box at a position of its own, so the same box
// (a document header or footer, a table's header row) stands on many
// pages. Sizes, style lookups and drawing go to the shared box.
#include "layout/LYTContent.h"

class LYTMirrorContent : public LYTContent {
public:
    std::shared_ptr<LYTContent> reference;

    static std::shared_ptr<LYTMirrorContent> initWithContent(
        const std::shared_ptr<LYTContent>& content);

    void SetWidth(double value) override;
    void SetHeight(double value) override;
    bool Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                const std::shared_ptr<LYTRuler>& ruler) override;
    platform::Variant FindAttribute(const std::string& key,
                                    const platform::Variant& defaultValue) override;
    double getWidth() override;
    double getHeight() override;
    void AutoSize(double width, double height, const std::shared_ptr<LYTRuler>& ruler) override;

private:
    LYTContent& ref();
};
