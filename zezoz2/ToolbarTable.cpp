/*
 * Fixed data of the toolbar: one table describes the buttons, the other lists which radio buttons
 * form a ring. The two are tied by the command numbers, and the ring letter in a button's row has
 * to agree with the list that holds its command, so a change to a radio button touches both. The
 * playback rows 4122 to 4132 carry the numbers that PlaybackCommandState switches on and must stay
 * equal to its constants.
 */
#include "zezoz2/ToolbarTable.h"

namespace zezoz2 {

// The commands run without a gap from 4096 to 4158 in table order, so the row of a command is its
// number less 4096: 4104 stands in row 8. A button put in between would shift this. The table is
// built on the first call and lives until the program ends, so references to its rows stay valid.
const std::vector<ToolbarButton>& toolbarButtons() {
    // The values of a row follow the field order of ToolbarButton. Image is the first of four, so
    // the next free image after 100 is 104. A row has a tooltip key, a fixed text such as "2x2",
    // or nullptr for both, but not key and text together. Each kRadio row has a ring letter and
    // the other kinds have 0. Rows 4152 to 4157 repeat the layouts of 4136 to 4141, 16 commands
    // earlier, with images of their own, and are marked for the tree search editions, like 4158.
    static const std::vector<ToolbarButton> buttons = {
        {4096, ToolbarButton::kPush, 100, 100, "IDS_CLOSE", nullptr, false, 0, false},
        {4097, ToolbarButton::kPush, 101, 104, "IDS_MAXIMIZE", nullptr, false, 0, false},
        {4098, ToolbarButton::kPush, 102, 108, "IDS_MINIMIZE", nullptr, false, 0, false},
        {4099, ToolbarButton::kPush, 103, 112, "IDS_RESTORE", nullptr, false, 0, false},
        {4100, ToolbarButton::kPush, 104, 116, "IDS_FULL_SCREEN", nullptr, false, 0, false},
        {4101, ToolbarButton::kPush, 105, 120, "IDS_VOLUME", nullptr, false, 0, false},
        {4102, ToolbarButton::kPush, 106, 124, "IDS_VOLUME", nullptr, false, 0, false},
        {4103, ToolbarButton::kPush, 107, 128, "IDS_SETUP", nullptr, true, 0, false},
        {4104, ToolbarButton::kRadio, 109, 132, "IDS_REMOTE_LIVE", nullptr, false, 'A', false},
        {4105, ToolbarButton::kRadio, 110, 136, "IDS_REMOTE_PLAYBACK", nullptr, false, 'A', false},
        {4106, ToolbarButton::kPush, 111, 140, "IDS_CONNECT", nullptr, true, 0, false},
        {4107, ToolbarButton::kPush, 112, 144, "IDS_DISCONNECT", nullptr, true, 0, false},
        {4108, ToolbarButton::kRadio, 113, 148, nullptr, L"1x1", false, 'B', false},
        {4109, ToolbarButton::kRadio, 114, 152, nullptr, L"2x2", false, 'B', false},
        {4110, ToolbarButton::kRadio, 115, 156, nullptr, L"3x3", false, 'B', false},
        {4111, ToolbarButton::kRadio, 116, 160, nullptr, L"4x4", false, 'B', false},
        {4112, ToolbarButton::kRadio, 117, 164, nullptr, L"5x5", false, 'B', false},
        {4113, ToolbarButton::kRadio, 118, 168, nullptr, L"6x6", false, 'B', false},
        {4114, ToolbarButton::kRadio, 119, 172, nullptr, L"7x7", false, 'B', false},
        {4115, ToolbarButton::kRadio, 120, 176, nullptr, L"8x8", false, 'B', false},
        {4116, ToolbarButton::kPush, 121, 180, "IDS_NEXT_PAGE", nullptr, false, 0, false},
        {4117, ToolbarButton::kPush, 122, 184, "IDS_PREVIOUS_PAGE", nullptr, false, 0, false},
        {4118, ToolbarButton::kPush, 123, 188, nullptr, nullptr, false, 0, false},
        {4119, ToolbarButton::kPush, 124, 192, nullptr, nullptr, false, 0, false},
        {4120, ToolbarButton::kPush, 124, 192, nullptr, nullptr, false, 0, false},
        {4121, ToolbarButton::kPush, 123, 188, nullptr, nullptr, false, 0, false},
        {4122, ToolbarButton::kPush, 125, 196, "IDS_GO_TO_BEGINNING", nullptr, false, 0, false},
        {4123, ToolbarButton::kPush, 126, 200, "IDS_REVERSE_PLAY", nullptr, false, 0, false},
        {4124, ToolbarButton::kPush, 127, 204, "IDS_REVERSE_PLAY", nullptr, false, 0, false},
        {4125, ToolbarButton::kPush, 127, 208, "IDS_REVERSE_PLAY", nullptr, false, 0, false},
        {4126, ToolbarButton::kPush, 128, 212, "IDS_STEP_PREVIOUS", nullptr, false, 0, false},
        {4127, ToolbarButton::kPush, 129, 216, "IDS_PAUSE", nullptr, false, 0, false},
        {4128, ToolbarButton::kPush, 130, 220, "IDS_STEP_NEXT", nullptr, false, 0, false},
        {4129, ToolbarButton::kPush, 131, 224, "IDS_PLAY", nullptr, false, 0, false},
        {4130, ToolbarButton::kPush, 132, 228, "IDS_PLAY", nullptr, false, 0, false},
        {4131, ToolbarButton::kPush, 132, 232, "IDS_PLAY", nullptr, false, 0, false},
        {4132, ToolbarButton::kPush, 133, 236, "IDS_GO_TO_END", nullptr, false, 0, false},
        {4133, ToolbarButton::kCheck, 134, 240, "IDS_CALENDAR_SEARCH", nullptr, false, 0, false},
        {4134, ToolbarButton::kCheck, 135, 244, "IDS_EVENT_SEARCH", nullptr, false, 0, false},
        {4135, ToolbarButton::kCheck, 136, 248, "IDS_TEXTIN_SEARCH", nullptr, false, 0, false},
        {4136, ToolbarButton::kRadio, 137, 264, nullptr, nullptr, false, 'C', false},
        {4137, ToolbarButton::kRadio, 138, 268, nullptr, nullptr, false, 'C', false},
        {4138, ToolbarButton::kRadio, 139, 272, nullptr, nullptr, false, 'C', false},
        {4139, ToolbarButton::kPush, 140, 252, nullptr, nullptr, true, 0, false},
        {4140, ToolbarButton::kPush, 141, 260, nullptr, nullptr, true, 0, false},
        {4141, ToolbarButton::kPush, 142, 256, nullptr, nullptr, true, 0, false},
        {4142, ToolbarButton::kCheck, 143, 276, "IDS_VOICE_TRANSMISSION", nullptr, false, 0, false},
        {4143, ToolbarButton::kCheck, 145, 280, "IDS_SEQUENCE", nullptr, false, 0, false},
        {4144, ToolbarButton::kPush, 144, 284, "IDS_SCREENSHOT", nullptr, true, 0, false},
        {4145, ToolbarButton::kCheck, 146, 288, "IDS_RECORD", nullptr, false, 0, false},
        {4146, ToolbarButton::kPush, 147, 292, "IDS_STORAGE", nullptr, true, 0, false},
        {4147, ToolbarButton::kPush, 148, 296, "IDS_BACKUP", nullptr, true, 0, false},
        {4148, ToolbarButton::kRadio, 149, 300, nullptr, nullptr, false, 'D', false},
        {4149, ToolbarButton::kRadio, 150, 304, nullptr, nullptr, false, 'D', false},
        {4150, ToolbarButton::kRadio, 151, 308, nullptr, nullptr, false, 'D', false},
        {4151, ToolbarButton::kRadio, 152, 312, nullptr, nullptr, false, 'D', false},
        {4152, ToolbarButton::kRadio, 137, 405, nullptr, nullptr, false, 'E', true},
        {4153, ToolbarButton::kRadio, 138, 409, nullptr, nullptr, false, 'E', true},
        {4154, ToolbarButton::kRadio, 139, 413, nullptr, nullptr, false, 'E', true},
        {4155, ToolbarButton::kPush, 140, 393, nullptr, nullptr, false, 0, true},
        {4156, ToolbarButton::kPush, 141, 401, nullptr, nullptr, false, 0, true},
        {4157, ToolbarButton::kPush, 142, 397, nullptr, nullptr, false, 0, true},
        {4158, ToolbarButton::kPush, 8, 417, nullptr, nullptr, false, 0, true},
    };
    return buttons;
}

// The lists stand in the order of the ring letters, 'A' first, and together hold the 20 kRadio
// buttons, each once. The last ring consists only of tree search buttons, so in editions without
// the search box its commands have no button.
const std::vector<std::vector<uint32_t>>& toolbarRings() {
    // The order inside a list counts and cannot be rebuilt from the button table: ring 'D' begins
    // with 4149 and then 4148, while the table has 4148 first.
    static const std::vector<std::vector<uint32_t>> rings = {
        {4104, 4105}, {4108, 4109, 4110, 4111, 4112, 4113, 4114, 4115}, {4136, 4137, 4138},
        {4149, 4148, 4150, 4151}, {4152, 4153, 4154}};
    return rings;
}

} // namespace zezoz2
