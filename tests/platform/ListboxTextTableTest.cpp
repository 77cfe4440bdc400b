// The list's table of texts on its own: what a list cannot show, since it
// reads every text back the same whether it was kept once or many times.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ListboxTextTable.h"

using namespace platform;

// Texts that hash alike in their short forms, one that begins another, one
// with a zero byte, and one larger than a block of texts keep one number
// each, found again after the table has grown many times over and filled
// many blocks, and stay where they were first kept.
TEST(ListboxTextTable, KeepsEachDistinctTextOnceWhereItWasFirstKept) {
    const std::vector<std::string> texts = {
        "a", "ab", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi",
        "Place 1", "Place 12", "Place 13", "Place 12 ", "place 12",
        std::string("a\0b", 3), std::string("a\0c", 3),
        std::string(100'000, 'x'),  // larger than a block
        "after the large one",
    };
    ListboxTextTable table;
    EXPECT_EQ(table.add(""), 0u);
    EXPECT_EQ(table.text(0), "");
    std::vector<uint32_t> numbers;
    std::vector<const char*> places;
    for (const std::string& text : texts) {
        numbers.push_back(table.add(text));
        places.push_back(table.text(numbers.back()).data());
    }
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), texts.size());
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).count(0), 0u);

    // Enough more texts to grow the table of numbers and fill many blocks.
    const int more = 50'000;
    std::vector<uint32_t> moreNumbers;
    for (int i = 0; i < more; ++i) moreNumbers.push_back(table.add("Filler " + std::to_string(i)));

    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(table.add(texts[i]), numbers[i]) << i;
        EXPECT_EQ(table.text(numbers[i]), texts[i]) << i;
        EXPECT_EQ(table.text(numbers[i]).data(), places[i]) << i;
    }
    for (int i = 0; i < more; i += 997) {
        const std::string text = "Filler " + std::to_string(i);
        EXPECT_EQ(table.add(text), moreNumbers[static_cast<size_t>(i)]) << text;
        EXPECT_EQ(table.text(moreNumbers[static_cast<size_t>(i)]), text);
    }

    // Emptied, it numbers its texts afresh.
    table.clear();
    EXPECT_EQ(table.add("Place 12"), 1u);
    EXPECT_EQ(table.add("Place 13"), 2u);
    EXPECT_EQ(table.add("Place 12"), 1u);
}
