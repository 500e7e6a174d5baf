/*
 * Gathers drawing attributes from the edition's theme and the font factory: attributes() fills
 * colours and one font under fixed keys, and both bar functions pass an ordered image list to
 * barImages().
 */
#include "zezoz2/dialogs/sites/TreeLook.h"

#include <initializer_list>

#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"

namespace zezoz2::TreeLook {
namespace {
Lnf& theme() {
    return *OemIdentifier::getInstance()->getLnf();
}

// Each id's place in the list becomes its state key, so the order matters: in the vertical list
// 1100 gets key 0, 1105 key 1 and 1126 key 13.
LnfAttributes barImages(std::initializer_list<int32_t> ids) {
    LnfAttributes bar;
    int32_t key = 0;
    for (int32_t id : ids) {
        bar.stateImages[key++] = theme().getImage(id);
    }
    return bar;
}
} // namespace

LnfAttributes attributes() {
    LnfAttributes attributes;
    for (int32_t key = 0; key < 6; ++key) {
        attributes.colors[key] = theme().getColor(234 + key);
    }
    attributes.colors[6] = theme().getColor(1);
    attributes.colors[7] = theme().getColor(2);
    attributes.fonts[8] = FontFactory::getInstance()->getFont(0);
    return attributes;
}

LnfAttributes verticalBar() {
    return barImages({1100, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1112, 1101, 1102, 1103, 1104, 1126});
}

LnfAttributes horizontalBar() {
    return barImages({1113, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1114, 1115, 1116, 1117, 1126});
}

} // namespace zezoz2::TreeLook
