#pragma once

#include "lnf/LnfAttributes.h"

namespace zezoz2 {

// What the left panel's trees share: their colours and font, and the theme's two scroll-bar image sets
// (which the text-in list borrows).
namespace TreeLook {
// The theme's tree colours 234 to 239, tool-tip colours 1 and 2, and the language's regular font.
LnfAttributes attributes();
// The vertical bar: image 1100 the track, 1105 to 1112 the two arrows, 1101 to 1104 the thumb, 1126 the
// corner box between the two bars.
LnfAttributes verticalBar();
// The horizontal bar: 1113 the track, 1118 to 1125 the arrows, 1114 to 1117 the thumb, 1126 the corner.
LnfAttributes horizontalBar();
} // namespace TreeLook

} // namespace zezoz2
