/*
 * Stores entries in a vector in insertion order and finds keys through find, which scans small
 * tables and, from twelve entries up, builds a hash index from key to position on first use. Every
 * change keeps that index either exact or marked invalid: an append extends a valid index, while
 * removal, clearing and assignment drop it so that the next large lookup rebuilds it.
 */
#include "platform/Dictionary.h"

namespace platform {

namespace {
// Below this size a linear search beats building and copying a hash index.
constexpr std::size_t kIndexThreshold = 12;
}  // namespace

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    // Goes through the setter, so a repeated key keeps its first place and takes the last value
    // given.
    for (const auto& entry : entries) Value(entry.first, entry.second);
}

// The index is not copied: mIndexValid starts false, so the copy builds its own on its first large
// lookup.
Dictionary::Dictionary(const Dictionary& other) : Object(other), mEntries(other.mEntries) {}

Dictionary& Dictionary::operator=(const Dictionary& other) {
    if (this != &other) {
        mEntries = other.mEntries;
        // The old index holds positions for the old entries, so it is dropped rather than kept.
        mIndex.clear();
        mIndexValid = false;
    }
    return *this;
}

long Dictionary::find(const Variant& key) const {
    // For example, a table of 11 entries is scanned; at 12 entries the next lookup builds the
    // index.
    if (mEntries.size() < kIndexThreshold) {
        for (std::size_t i = 0; i < mEntries.size(); ++i) {
            if (mEntries[i].first == key) return static_cast<long>(i);
        }
        return -1;
    }
    if (!mIndexValid) {
        mIndex.clear();
        mIndex.reserve(mEntries.size() * 2);
        for (std::size_t i = 0; i < mEntries.size(); ++i) mIndex.emplace(mEntries[i].first, i);
        mIndexValid = true;
    }
    auto it = mIndex.find(key);
    return it == mIndex.end() ? -1 : static_cast<long>(it->second);
}

const Variant& Dictionary::Value(const Variant& key) const {
    const long at = find(key);
    if (at < 0) throw KeyNotFoundException();
    return mEntries[static_cast<std::size_t>(at)].second;
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
    const long at = find(key);
    return at < 0 ? defaultValue : mEntries[static_cast<std::size_t>(at)].second;
}

void Dictionary::Value(const Variant& key, const Variant& value) {
    const long at = find(key);
    if (at >= 0) {
        mEntries[static_cast<std::size_t>(at)].second = value;
        return;
    }
    mEntries.emplace_back(key, value);
    // An invalid index is left as it is: the next large find rebuilds it with this entry included.
    if (mIndexValid) mIndex.emplace(key, mEntries.size() - 1);
}

void Dictionary::Remove(const Variant& key) {
    const long at = find(key);
    if (at < 0) throw KeyNotFoundException();
    mEntries.erase(mEntries.begin() + at);
    // Erasing shifts every later position down by one, so the index is discarded rather than
    // patched.
    mIndex.clear();
    mIndexValid = false;
}

void Dictionary::Clear() {
    mEntries.clear();
    mIndex.clear();
    mIndexValid = false;
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(mEntries.size());
    for (const auto& entry : mEntries) keys.push_back(entry.first);
    return keys;
}

std::vector<Variant> Dictionary::Values() const {
    std::vector<Variant> values;
    values.reserve(mEntries.size());
    for (const auto& entry : mEntries) values.push_back(entry.second);
    return values;
}

void Dictionary::checkIndex(int index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException();
}

const Variant& Dictionary::Key(int index) const {
    checkIndex(index);
    return mEntries[static_cast<std::size_t>(index)].first;
}

const Variant& Dictionary::ValueAt(int index) const {
    checkIndex(index);
    return mEntries[static_cast<std::size_t>(index)].second;
}

}  // namespace platform
