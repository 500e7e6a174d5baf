#pragma once

#include <cstdint>

// The place of one item in a recording storage: page number (from 1; 0 is no page) and byte offset.
class PagePosition {
public:
    PagePosition() = default;
    explicit PagePosition(uint32_t number) : _number(number) {}
    PagePosition(uint32_t number, uint32_t offset) : _number(number), _offset(offset) {}

    uint32_t number() const { return _number; }
    uint32_t offset() const { return _offset; }
    void setNumber(uint32_t number) { _number = number; }
    void setOffset(uint32_t offset) { _offset = offset; }
    void set(uint32_t number, uint32_t offset) {
        _number = number;
        _offset = offset;
    }
    void clear() { set(0, 0); }
    bool isNull() const { return _number == 0; }

    bool operator==(const PagePosition& other) const = default;

private:
    uint32_t _number = 0;
    uint32_t _offset = 0;
};
