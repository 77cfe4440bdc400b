/*
 * Converts a Variant to the asked kind, compares two Variants and hashes one. Each conversion
 * switches on mType: numbers widen or truncate, text is read through Val, and an Object falls out
 * of the switch into TypeMismatchException. Equality and Hash are kept in step, so a whole real
 * and the integer of the same value are equal and hash alike, and NaN equals NaN.
 */
#include "platform/Variant.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Clamps to the int32 range, e.g. 5000000000 gives 2147483647 and -5000000000 gives -2147483648.
int32_t saturate32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Truncates toward zero, saturates at the int64 limits, NaN gives 0.
int64_t realToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The literal rounds to 2^63 as a double, so >= also catches 2^63 itself, which the cast below
    // could not hold.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// True and the integer when the real is a whole number inside int64.
bool wholeNumber(double value, int64_t& out) {
    // Written as a negated range test so that NaN fails it too; the upper bound is exclusive
    // because 2^63 is outside int64.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
    if (std::trunc(value) != value) return false;
    out = static_cast<int64_t>(value);
    return true;
}

// Case-insensitive (ASCII) equality with a lower-case word.
bool equalsWord(const std::string& a, const char* word) {
    // The length check keeps the loop within word's characters.
    if (a.size() != std::strlen(word)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

void Variant::throwTypeMismatch() {
    throw TypeMismatchException("An object has no value of the asked kind.");
}

bool Variant::BooleanValue() const {
    switch (mType) {
    case Type::Nil: return false;
    case Type::Boolean:
    case Type::Integer:
    case Type::Int64: return mInt != 0;
    case Type::Double: return mDouble != 0.0;
    case Type::String:
        // "TRUE" gives true; any other text goes by its numeric value, so "0" is false.
        if (equalsWord(mText, "true")) return true;
        if (equalsWord(mText, "false")) return false;
        return Val(mText) != 0.0;
    case Type::Object: break;
    }
    // throwTypeMismatch never returns, so no return follows.
    throwTypeMismatch();
}

int64_t Variant::Int64Value() const {
    switch (mType) {
    case Type::Nil: return 0;
    case Type::Boolean:
    case Type::Integer:
    case Type::Int64: return mInt;
    case Type::Double: return realToInt64(mDouble);
    case Type::String: return realToInt64(Val(mText));
    case Type::Object: break;
    }
    throwTypeMismatch();
}

int32_t Variant::IntegerValue() const {
    // Double and String go straight to ToInt32; other kinds pass through Int64Value and
    // saturate32, e.g. Int64 5000000000 gives 2147483647.
    if (mType == Type::Double) return ToInt32(mDouble);
    if (mType == Type::String) return ToInt32(Val(mText));
    return saturate32(Int64Value());
}

double Variant::DoubleValue() const {
    switch (mType) {
    case Type::Nil: return 0.0;
    case Type::Boolean:
    case Type::Integer:
    case Type::Int64: return static_cast<double>(mInt);
    case Type::Double: return mDouble;
    case Type::String: return Val(mText);
    case Type::Object: break;
    }
    throwTypeMismatch();
}

std::string Variant::StringValue() const {
    switch (mType) {
    case Type::Nil: return {};
    // Booleans keep 1 or 0 in mInt.
    case Type::Boolean: return mInt ? "True" : "False";
    case Type::Integer:
    case Type::Int64: return std::to_string(mInt);
    case Type::Double: {
        return Str(mDouble);
    }
    case Type::String: return mText;
    case Type::Object: break;
    }
    throwTypeMismatch();
}

bool Variant::operator==(const Variant& other) const {
    // Booleans are not numeric, so true never equals 1. For a mixed pair such as Integer 5 and
    // Double 5.0, the real must be whole and equal: 5.0 matches, 5.5 does not.
    if (IsNumeric() && other.IsNumeric()) {
        const bool realA = mType == Type::Double;
        const bool realB = other.mType == Type::Double;
        if (!realA && !realB) return mInt == other.mInt;
        if (realA && realB) {
            // NaN keys find themselves.
            if (std::isnan(mDouble) && std::isnan(other.mDouble)) return true;
            return mDouble == other.mDouble;
        }
        const double real = realA ? mDouble : other.mDouble;
        const int64_t whole = realA ? other.mInt : mInt;
        int64_t asWhole = 0;
        return wholeNumber(real, asWhole) && asWhole == whole;
    }
    if (mType != other.mType) return false;
    switch (mType) {
    case Type::Nil: return true;
    case Type::Boolean: return mInt == other.mInt;
    case Type::String: return mText == other.mText;
    // mIdentity is the whole object's address, so one object held through different bases still
    // compares equal.
    case Type::Object: return mIdentity == other.mIdentity;
    default: return false;
    }
}

std::size_t Variant::Hash() const {
    switch (mType) {
    case Type::Nil: return 0x9e3779b9u;
    case Type::Boolean: return mInt ? 0x51ed27u : 0x2545f4u;
    case Type::Integer:
    case Type::Int64: return std::hash<int64_t>()(mInt);
    case Type::Double: {
        int64_t whole = 0;
        // A whole real hashes as its int64, so 5.0 and 5 share a hash as operator== requires;
        // every NaN shares one fixed hash.
        if (wholeNumber(mDouble, whole)) return std::hash<int64_t>()(whole);
        if (std::isnan(mDouble)) return 0x7ff8u;
        return std::hash<double>()(mDouble);
    }
    case Type::String: return std::hash<std::string>()(mText);
    case Type::Object: return std::hash<const void*>()(mIdentity);
    }
    // Reached only for a Type value outside the enum's named kinds.
    return 0;
}

}  // namespace platform
