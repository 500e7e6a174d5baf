#pragma once

#include <QString>

namespace platform::ui {

// Where a sorted list box or combo box puts a new string: after every string that does not sort after it
// (compared without regard to case).
template <class TextAt> int sortedPosition(int count, const QString& text, TextAt textAt) {
    int position = 0;
    while (position < count && QString::compare(textAt(position), text, Qt::CaseInsensitive) <= 0) {
        ++position;
    }
    return position;
}

// The first string equal to the text without regard to case, searched from after `start` (-1: from the
// beginning) and wrapping around; -1 when there is none.
template <class TextAt> int findExact(int count, int start, const QString& text, TextAt textAt) {
    for (int step = 1; step <= count; ++step) {
        const int index = (start < 0 ? step - 1 : start + step) % count;
        if (QString::compare(textAt(index), text, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return -1;
}

// As findExact, for the first string that begins with the text.
template <class TextAt> int findPrefix(int count, int start, const QString& text, TextAt textAt) {
    for (int step = 1; step <= count; ++step) {
        const int index = (start < 0 ? step - 1 : start + step) % count;
        if (textAt(index).startsWith(text, Qt::CaseInsensitive)) {
            return index;
        }
    }
    return -1;
}

} // namespace platform::ui
