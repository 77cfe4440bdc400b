#pragma once
// The common base of reference objects that travel inside a Variant.
// A Variant holding an Object can hand it back as any class along its
// hierarchy (a checked cast), and compares it by identity.
namespace platform {

class Object {
public:
    virtual ~Object() = default;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

}  // namespace platform
