#pragma once
// The document file type of the trip database: "Tarvo Trip Database",
// ".tarvo", type "TrpD", creator "Tarv". Made by Initialize at start-up,
// released by Cleanup at exit; nothing reads it in between.
#include <memory>

#include "platform/FileType.h"

namespace TARVOFileTypes {

extern std::shared_ptr<platform::FileType> pTarvoTripDatabase;

void Initialize();
void Cleanup();

}  // namespace TARVOFileTypes
