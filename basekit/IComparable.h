#pragma once

template <class T>
class IEquatable {
public:
    virtual ~IEquatable() = default;
    virtual bool equals(const T& other) const = 0;
    virtual bool notEquals(const T& other) const { return !equals(other); }
};

template <class T>
class IComparable : public IEquatable<T> {
public:
    virtual bool lessThan(const T& other) const = 0;
    virtual bool greaterThan(const T& other) const = 0;
    virtual bool lessThanOrEquals(const T& other) const { return lessThan(other) || this->equals(other); }
    virtual bool greaterThanOrEquals(const T& other) const { return greaterThan(other) || this->equals(other); }
};
