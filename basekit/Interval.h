/*
 * Couples two DateTime values as begin and end, with equality and a text form that cover both.
 */
#pragma once

#include "basekit/DateTime.h"

// A span from one DateTime to another.
class Interval : public IEquatable<Interval>, public IStringConvertable {
public:
    // Both ends are copied as given; their order is not checked, so a begin later than the end is
    // kept.
    Interval(const DateTime& begin, const DateTime& end) : _begin(begin), _end(end) {}
    Interval(const Interval& other) = default;
    Interval& operator=(const Interval& other) = default;

    const DateTime& getBegin() const { return _begin; }
    const DateTime& getEnd() const { return _end; }

    bool equals(const Interval& other) const override {
        return _begin.equals(other._begin) && _end.equals(other._end);
    }
    friend bool operator==(const Interval& a, const Interval& b) { return a.equals(b); }

    // "[%d/%02d/%02d %02d:%02d:%02d, %d/%02d/%02d %02d:%02d:%02d]" with begin, then end.
    void toString(IFormatable& out) const override;

private:
    DateTime _begin;
    DateTime _end;
};
