/*
 * Maps an event type of one bit to an icon from 1 to 7; other values, combined bits included, give
 * 0.
 */
#include "zezoz2/EventListItem.h"

uint8_t EventListItem::iconOf(int32_t type) {
    switch (type) {
    case 0x02: return 1;
    case 0x01: return 2;
    case 0x04: return 3;
    case 0x08: return 4;
    case 0x20: return 5;
    case 0x10: return 6;
    case 0x40: return 7;
    default: return 0;
    }
}
