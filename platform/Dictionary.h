#pragma once
// A table of Variant keys to Variant values that keeps its keys in the
// order they were first stored. A key stored with a nil value is present
// (HasKey is true) and differs from a missing key. Keys compare as Variants
// do: numbers by value across widths, text exactly, objects by identity.
//
// Dictionaries are shared by reference (std::shared_ptr<Dictionary>) where
// the framework passes them around; copying one makes a shallow copy.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Variant.h"

namespace platform {

// Raised when Value or Remove is given a key the dictionary does not hold.
class KeyNotFoundException : public RuntimeException {
public:
    explicit KeyNotFoundException(const std::string& message = "The key was not found.")
        : RuntimeException(message) {}
};

class Dictionary : public Object {
public:
    using Entry = std::pair<Variant, Variant>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    Dictionary(const Dictionary& other);
    Dictionary& operator=(const Dictionary& other);
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(Dictionary&&) noexcept = default;

    int Count() const { return static_cast<int>(mEntries.size()); }
    bool HasKey(const Variant& key) const { return find(key) >= 0; }

    // The value stored under key; a missing key raises KeyNotFoundException.
    const Variant& Value(const Variant& key) const;
    // The value stored under key, or defaultValue when the key is missing
    // (a stored nil is returned as nil).
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    // Stores value under key: a new key goes last, an existing key keeps
    // its place and takes the new value.
    void Value(const Variant& key, const Variant& value);

    // Removes the key; a missing key raises KeyNotFoundException.
    void Remove(const Variant& key);
    void Clear();

    // Keys and values in key order.
    std::vector<Variant> Keys() const;
    std::vector<Variant> Values() const;
    // The key and value at an index in key order; outside 0..Count()-1
    // raises OutOfBoundsException.
    const Variant& Key(int index) const;
    const Variant& ValueAt(int index) const;

    // Iteration over (key, value) in key order.
    std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

private:
    // Index of key in mEntries, or -1. Small tables are searched in order;
    // larger ones build a hash index on first use.
    long find(const Variant& key) const;
    void checkIndex(int index) const;

    std::vector<Entry> mEntries;
    mutable std::unordered_map<Variant, std::size_t, VariantHash> mIndex;
    mutable bool mIndexValid = false;
};

}  // namespace platform
