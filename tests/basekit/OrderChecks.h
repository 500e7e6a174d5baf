#pragma once

#include <gtest/gtest.h>

// Every comparison of a and b agrees with their order: negative when a comes first, 0 when they are equal,
// positive when b comes first.
template <class T> void expectOrder(const T& a, const T& b, int order) {
    EXPECT_EQ(a.equals(b), order == 0);
    EXPECT_EQ(a.lessThan(b), order < 0);
    EXPECT_EQ(a.greaterThan(b), order > 0);
    EXPECT_EQ(a.lessThanOrEquals(b), order <= 0);
    EXPECT_EQ(a.greaterThanOrEquals(b), order >= 0);
}
