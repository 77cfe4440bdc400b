#pragma once
// Korvel's built-in theme, installed as the current theme at launch. It
// draws the framework's controls by handling PerformDrawPart; until that
// drawing is added it answers false for every part (nothing drawn).
#include "korvel/views/KV2Theme.h"

class KV2DefaultTheme : public KV2Theme {
public:
    KV2DefaultTheme() = default;
};
