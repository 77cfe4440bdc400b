#pragma once
// A document in a fresh folder of the test's private root, with helpers to
// look at the file through a connection of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own per test, also when one process runs them all.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = platform::FolderItem::FromShellPath(std::string(std::getenv("TARVO_TEST_ROOT")) + "/docs/" +
                                                     info->test_suite_name() + "." + info->name());
        folder->CreateAsFolder();
        file = folder->Child("Tarvo Database.tarvo");
        providerCalls = 0;
        TarvoDocument::SetDocumentsFolderProvider([this] {
            ++providerCalls;
            return folder;
        });
        TarvoDocument::SetFaultHookForTesting(nullptr);
    }
    void TearDown() override {
        TarvoDocument::SetDocumentsFolderProvider(nullptr);
        TarvoDocument::SetFaultHookForTesting(nullptr);
    }

    // A connection to the document file, made without the document object.
    std::unique_ptr<platform::SQLDatabase> connect() {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(file);
        EXPECT_TRUE(db->Connect());
        return db;
    }
    std::unique_ptr<platform::SQLDatabase> create() {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(file);
        EXPECT_TRUE(db->CreateDatabaseFile());
        return db;
    }
    std::string scalar(const std::string& sql) {
        auto db = connect();
        auto rs = db->SQLSelect(sql);
        if (!rs) return "<error: " + db->ErrorMessage() + ">";
        if (rs->AtEOF()) return "<none>";
        return rs->IdxField(1)->StringValue();
    }
    std::string fileBytes() {
        std::ifstream in(file->ShellPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeBytes(const std::string& bytes) { std::ofstream(file->ShellPath(), std::ios::binary) << bytes; }

    std::shared_ptr<platform::FolderItem> folder;
    std::shared_ptr<platform::FolderItem> file;
    int providerCalls = 0;
    TarvoDocument doc;
};
