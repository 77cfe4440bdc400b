#pragma once
// A real document for a test: a folder of the running test's own, the
// document folder provider pointed at it and cleared again by itself (also
// when the test stops half-way), builders for vehicles and trips, and the
// windows closed at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "support/WindowTeardown.h"

namespace testsupport {

// The test's own folder under its private root: <root>/<area>/<suite>.<test>,
// made if missing, so tests run in one process never share a document.
inline std::shared_ptr<platform::FolderItem> TestFolder(const std::string& area = "docs") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = platform::FolderItem::FromShellPath(std::string(std::getenv("TARVO_TEST_ROOT")) + "/" + area +
                                                      "/" + info->test_suite_name() + "." + info->name());
    folder->CreateAsFolder();
    return folder;
}

// The document's folder while the scope lives: the provider is the
// process's, so it is cleared when the scope ends, however the test ended.
class DocumentsFolderScope {
public:
    DocumentsFolderScope() = default;
    explicit DocumentsFolderScope(std::shared_ptr<platform::FolderItem> folder) { use(std::move(folder)); }
    ~DocumentsFolderScope() { TarvoDocument::SetDocumentsFolderProvider(nullptr); }
    DocumentsFolderScope(const DocumentsFolderScope&) = delete;
    DocumentsFolderScope& operator=(const DocumentsFolderScope&) = delete;

    // Another folder (or provider) from now on.
    void use(TarvoDocument::FolderProvider provider) {
        TarvoDocument::SetDocumentsFolderProvider(std::move(provider));
    }
    void use(std::shared_ptr<platform::FolderItem> folder) {
        use([folder = std::move(folder)] { return folder; });
    }
};

// A vehicle saved under its name; its id.
inline int32_t AddVehicle(TarvoDocument& document, const std::string& name) {
    auto vehicle = std::make_shared<TRVVehicle>();
    vehicle->name = name;
    document.UpdateVehicle(vehicle);
    return vehicle->id;
}

// What a saved trip holds; what is not named stays as a new trip has it.
struct TripFields {
    int32_t vehicle = 0;
    std::optional<platform::Date> date = std::nullopt;  // none: no date
    std::string label = {};
    int32_t start = 0;
    int32_t end = 0;
    std::string purpose = {};
};

// The trip saved; its id.
inline int32_t AddTrip(TarvoDocument& document, const TripFields& fields) {
    auto trip = std::make_shared<TRVTrip>();
    if (fields.date) trip->dateOfTrip = std::make_shared<platform::Date>(*fields.date);
    trip->label = fields.label;
    trip->odometerStart = fields.start;
    trip->odometerEnd = fields.end;
    trip->purpose = fields.purpose;
    trip->vehicle_id = fields.vehicle;
    document.UpdateTrip(trip);
    return trip->id;
}

// A test whose document lives in `folder`, its own; the windows it leaves
// open are closed and the folder provider cleared after it.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        documentsFolder.use(folder);
    }
    void TearDown() override { CloseAllWindows(); }

    std::filesystem::path folderPath() const { return folder->ShellPath(); }

    std::shared_ptr<platform::FolderItem> folder;
    DocumentsFolderScope documentsFolder;
};

}  // namespace testsupport
