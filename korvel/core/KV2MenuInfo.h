#pragma once
// A snapshot of a menu item: whether it was enabled, its text and its tag.
// The popup menu view passes one as the "menu" parameter of 'mact'.
#include <string>

#include "platform/Object.h"
#include "platform/Variant.h"

class KV2MenuInfo : public platform::Object {
public:
    bool Enabled = false;
    std::string Text;
    platform::Variant Tag;
};
