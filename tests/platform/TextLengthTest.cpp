#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ComboBox.h"
#include "platform/testing/TestInput.h"
#include "platform/TextField.h"

using namespace platform;

// Text fields and combo boxes hold text of any length: a pasted memo of
// 100,000 characters is kept whole, and typing goes on past it.
TEST(TextLength, FieldsAndComboBoxesKeepTextBeyond32767Characters) {
    const std::string memo(100000, 'm');
    auto field = std::make_shared<TextField>();
    field->Text(memo);
    EXPECT_EQ(field->Text().size(), memo.size());
    TestInput::Key(*field, "x");
    EXPECT_EQ(field->Text().size(), memo.size() + 1);

    auto combo = std::make_shared<ComboBox>();
    combo->Text(memo);
    EXPECT_EQ(combo->Text().size(), memo.size());
    TestInput::Key(*combo, "x");
    EXPECT_EQ(combo->Text().size(), memo.size() + 1);
}
