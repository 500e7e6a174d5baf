#pragma once

#include <QPixmap>

namespace zoneconfig {

// The 16-pixel tool icons by index: 0 on/add, 1 off/remove, 2 block, 3 rectangle, 4 all, 5 reload,
// 6 update. Drawn on magenta, which is their mask colour.
QPixmap toolIcon(int index);

} // namespace zoneconfig
