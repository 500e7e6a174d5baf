/*
 * Equality contract in which notEquals defaults to the negation of equals.
 */
#pragma once

template <class T>
class IEquatable {
public:
    virtual ~IEquatable() = default;
    virtual bool equals(const T& other) const = 0;
    virtual bool notEquals(const T& other) const { return !equals(other); }
};
