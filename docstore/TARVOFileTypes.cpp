/*
 * Holds the trip database's single shared file-type record: Initialize makes a new one, replacing
 * any earlier, and Cleanup drops it.
 */
#include "docstore/TARVOFileTypes.h"

namespace TARVOFileTypes {

std::shared_ptr<platform::FileType> pTarvoTripDatabase;

void Initialize() {
    pTarvoTripDatabase = std::make_shared<platform::FileType>();
    pTarvoTripDatabase->Name = "Tarvo Trip Database";
    pTarvoTripDatabase->Extensions = ".tarvo";
    pTarvoTripDatabase->MacType = "TrpD";
    pTarvoTripDatabase->MacCreator = "Tarv";
}

void Cleanup() { pTarvoTripDatabase.reset(); }

}  // namespace TARVOFileTypes
