#pragma once
// A value of any kind: nil, Boolean, 32- or 64-bit integer, real, text
// (UTF-8) or a reference object. Variants are the keys and values of
// Dictionary and the loose values of Korvel's messages.
//
// Equality (used for dictionary keys): numbers compare by value across
// widths and kinds (5 == int64 5 == 5.0), text compares exactly (byte for
// byte, case counts), Booleans only with Booleans, objects by identity, nil
// with nil; values of different kinds are never equal ("5" != 5).
//
// Conversions never cast blindly: a value that has no form of the asked kind
// (an object asked for its text or number) raises TypeMismatchException, and
// ObjectValue<T>() gives nil when the value is not an object of class T.
// Conversions to 32 bits saturate at the 32-bit limits; reals truncate
// toward zero and NaN becomes 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/Object.h"

namespace platform {

class Variant {
public:
    enum class Type { Nil, Boolean, Integer, Int64, Double, String, Object };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool value) : mType(Type::Boolean), mInt(value ? 1 : 0) {}
    // Integers of up to 32 bits that fit are Integer, the rest Int64.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    Variant(T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8) {
            // Above the int64 range a value saturates; such keys do not occur.
            mInt = value > static_cast<T>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
        } else {
            mInt = static_cast<int64_t>(value);
        }
        mType = (sizeof(T) <= 4 && mInt >= INT32_MIN && mInt <= INT32_MAX) ? Type::Integer
                                                                             : Type::Int64;
    }
    Variant(double value) : mType(Type::Double), mDouble(value) {}
    Variant(float value) : mType(Type::Double), mDouble(value) {}
    Variant(const char* text) : mType(Type::String), mText(text ? text : "") {}
    Variant(std::string text) : mType(Type::String), mText(std::move(text)) {}
    Variant(std::string_view text) : mType(Type::String), mText(text) {}
    // A nil pointer gives a nil Variant.
    template <class T>
    Variant(std::shared_ptr<T> object) {
        if (!object) return;
        mType = Type::Object;
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<platform::Object, Plain>) {
            mObjectBase = static_cast<const platform::Object*>(object.get());
            mIdentity = dynamic_cast<const void*>(mObjectBase);
        } else if constexpr (std::is_polymorphic_v<Plain>) {
            // The whole object's address, whichever base it is held through.
            mIdentity = dynamic_cast<const void*>(object.get());
        } else {
            mIdentity = static_cast<const void*>(object.get());
        }
        mExactType = &typeid(Plain);
        mObject = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(object));
    }

    Type type() const { return mType; }
    bool IsNil() const { return mType == Type::Nil; }
    bool IsNumeric() const {
        return mType == Type::Integer || mType == Type::Int64 || mType == Type::Double;
    }
    bool IsObject() const { return mType == Type::Object; }

    // Nil -> false; numbers -> non-zero; text -> "true"/"false" in any case,
    // else its leading number is non-zero. Objects raise TypeMismatchException.
    bool BooleanValue() const;
    // Saturating, truncating toward zero. Nil -> 0, Boolean -> 1/0, text ->
    // its leading number (0 when there is none). Objects raise.
    int32_t IntegerValue() const;
    int64_t Int64Value() const;
    double DoubleValue() const;
    // Nil -> "", Booleans -> "True"/"False", integers in decimal, reals
    // as Str writes them ("2.5", "1000000"). Objects raise.
    std::string StringValue() const;

    // The object as class T when it is one (checked through the class
    // hierarchy for Object-derived classes, exact class otherwise), else nil.
    template <class T>
    std::shared_ptr<T> ObjectValue() const {
        if (mType != Type::Object) return nullptr;
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<platform::Object, Plain>) {
            if (mObjectBase) {
                auto* cast = dynamic_cast<const Plain*>(mObjectBase);
                if (!cast) return nullptr;
                return std::shared_ptr<T>(mObject, const_cast<Plain*>(cast));
            }
        }
        if (*mExactType != typeid(Plain)) return nullptr;
        return std::shared_ptr<T>(mObject, static_cast<Plain*>(mObject.get()));
    }
    // As ObjectValue, but a value that is not a T raises TypeMismatchException
    // (nil stays nil).
    template <class T>
    std::shared_ptr<T> ObjectValueChecked() const {
        if (mType == Type::Nil) return nullptr;
        auto object = ObjectValue<T>();
        if (!object) throwTypeMismatch();
        return object;
    }

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }
    // Consistent with operator==.
    std::size_t Hash() const;

private:
    [[noreturn]] static void throwTypeMismatch();

    Type mType = Type::Nil;
    int64_t mInt = 0;
    double mDouble = 0.0;
    std::string mText;
    std::shared_ptr<void> mObject;
    const platform::Object* mObjectBase = nullptr;
    const void* mIdentity = nullptr;
    const std::type_info* mExactType = nullptr;
};

struct VariantHash {
    std::size_t operator()(const Variant& value) const { return value.Hash(); }
};

}  // namespace platform
