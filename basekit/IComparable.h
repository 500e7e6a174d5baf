/*
 * Adds ordering to equality: implementers supply the strict comparisons, and the inclusive ones
 * combine those with equals.
 */
#pragma once

#include "basekit/IEquatable.h"

template <class T>
class IComparable : public IEquatable<T> {
public:
    virtual bool lessThan(const T& other) const = 0;
    virtual bool greaterThan(const T& other) const = 0;
    virtual bool lessThanOrEquals(const T& other) const { return lessThan(other) || this->equals(other); }
    virtual bool greaterThanOrEquals(const T& other) const { return greaterThan(other) || this->equals(other); }
};
