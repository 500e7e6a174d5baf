#pragma once

#include <string>

#include "platform/gfx/DC.h"

// The window's title on a caption band that the window draws itself: the language's bold face, light on
// the band, one line cut at the band's ends.
void paintCaptionTitle(platform::gfx::CDC& dc, const std::wstring& title, const platform::gfx::CRect& band,
                       platform::gfx::StringAlignment alignment);
