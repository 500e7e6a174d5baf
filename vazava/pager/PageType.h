/*
 * Gives page types a class of their own over a four-character code, so that they can be named,
 * stored and compared as values.
 */
#pragma once

#include "vazava/pager/FourCharacterCode.h"

// The kind of a page and of its track.
class PageType : public FourCharacterCode<PageType> {
public:
    // PageType::Null.
    constexpr PageType() : FourCharacterCode("NULL") {}
    constexpr explicit PageType(const char* text) : FourCharacterCode(text) {}

    // Declared const and defined in the source file, since a class is still incomplete inside its
    // own body and cannot have constexpr members of its own type there.
    static const PageType Null;
    static const PageType FreePageList;
    static const PageType Timeline;
    static const PageType RecordingTable;
    static const PageType Media;
    static const PageType Event;
    static const PageType PreEvent;
    static const PageType Video;
    static const PageType Audio;
    static const PageType TextIn;
    static const PageType Log;
    static const PageType Journal;
    static const PageType Info;
    static const PageType Bad;
    static const PageType Data;
    static const PageType DataIndex;
};
