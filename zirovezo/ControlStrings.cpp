#include "zirovezo/ControlStrings.h"

std::wstring controlString(uint32_t id, uint32_t) {
    switch (id) {
    case 1002: return L"Due to the problem in display device, you can't run program.";
    case 1003:
        return L"Can't use display acceleration function.\nIt will cause slow down the displaying speed or poor image "
               L"quality.";
    default: return L"";
    }
}
