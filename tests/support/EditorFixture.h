/*
 * Sets up a shared document and a blank parent window for editor tests, with the locale and
 * current time pinned. The message-box and dialog seams are reset, and unhandled-exception alerts
 * are captured. The document is made only after the base SetUp has pointed the folder provider at
 * the test's folder, and its version check must pass before the test runs. type() sends text one
 * character at a time as key presses, as a user enters it.
 */
#pragma once
// A real document in a folder of the test's own, a parent window for the
// sheets, and small helpers to type into controls the way a user does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docstore/TRVLocation.h"
#include "docstore/TRVTrip.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Control.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/MessageDialog.h"
#include "platform/testing/ModalSeam.h"
#include "platform/MsgBox.h"
#include "platform/testing/TestInput.h"
#include "platform/URL.h"
#include "platform/Window.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/ClockSeam.h"
#include "support/DocumentFixture.h"

class EditorFixture : public testsupport::DocumentFixture {
protected:
    std::shared_ptr<TarvoDocument> doc;
    std::shared_ptr<platform::Window> parent;
    // What the application's unhandled-exception alert said.
    std::vector<std::string> unhandled;

    void SetUp() override {
        DocumentFixture::SetUp();
        platform::ClockSeam::SetLocaleName("en_US");
        // A fixed locale and current time keep whatever the code reads from the clock seam the
        // same on every run.
        platform::ClockSeam::SetTestNow(platform::Date(2024, 3, 1, 9, 30, 0));
        platform::MsgBoxSeam::Reset();
        platform::MessageDialogSeam::Reset();
        // Alerts are collected into `unhandled` instead of being shown, so a test can assert on
        // them.
        platform::SetUnhandledAlert([this](const std::string& text) { unhandled.push_back(text); });
        doc = std::make_shared<TarvoDocument>();
        ASSERT_TRUE(doc->checkOrUpdateVersion());
        parent = platform::Window::make<platform::Window>();
    }

    void TearDown() override {
        // Windows close before the alert is released, so anything reported while they close still
        // lands in `unhandled`.
        DocumentFixture::TearDown();
        platform::SetUnhandledAlert(nullptr);
        platform::ClockSeam::SetTestNow(std::nullopt);
        platform::ClockSeam::SetLocaleName("");
    }

    std::shared_ptr<TRVLocation> saveLocation(const std::string& name, const std::string& street,
                                              const std::string& city, const std::string& state,
                                              const std::string& zip) {
        auto location = std::make_shared<TRVLocation>();
        location->name = name;
        location->street = street;
        location->city = city;
        location->state = state;
        location->zip = zip;
        doc->UpdateLocation(location);
        return location;
    }
    int32_t addVehicle(const std::string& name) { return testsupport::AddVehicle(*doc, name); }

    // Types each character (a whole UTF-8 sequence) as a key press into the
    // control.
    static void type(platform::Control& control, const std::string& text) {
        // Focus first, so the keys go to this control.
        control.SetFocus();
        for (size_t i = 0; i < text.size();) {
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            platform::TestInput::Key(control, text.substr(i, next - i));
            i = next;
        }
    }
    static void key(platform::Control& control, const std::string& k) { platform::TestInput::Key(control, k); }
    static std::string tab() { return "\t"; }
};
