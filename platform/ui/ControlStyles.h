/*
 * Gives the bit values that are combined into the style word of a dialog or control and tested
 * again when its widget is made. The same value is reused from one control class to the next, so a
 * style has a meaning only together with its class: 0x0001 is CBS_SIMPLE, LBS_NOTIFY and
 * TVS_HASBUTTONS alike. Some groups are single flags, others are small numbers packed into the low
 * bits, which must be masked out before they are compared.
 */
#pragma once

#include <cstdint>

namespace platform::ui {

// Styles of dialogs and of the standard controls, with their Windows values.

// Dialogs.
constexpr uint32_t DS_MODALFRAME = 0x0080;
constexpr uint32_t DS_SETFOREGROUND = 0x0200;
constexpr uint32_t DS_CONTROL = 0x0400;
constexpr uint32_t DS_CENTER = 0x0800;

// Buttons: the low four bits are the kind.
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_3STATE = 0x5;
constexpr uint32_t BS_AUTO3STATE = 0x6;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_OWNERDRAW = 0xB;
// The kinds are numbers, not flags: BS_AUTORADIOBUTTON (0x9) contains the bit of BS_DEFPUSHBUTTON
// (0x1), so a plain bit test would take it for a default button. Mask first, then compare.
constexpr uint32_t BS_TYPEMASK = 0xF;
constexpr uint32_t BS_PUSHLIKE = 0x1000;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Edit controls.
constexpr uint32_t ES_LEFT = 0x0000;
// Left alignment is the value 0 and cannot be tested with a mask; it holds when neither this bit
// nor ES_RIGHT is set.
constexpr uint32_t ES_CENTER = 0x0001;
constexpr uint32_t ES_RIGHT = 0x0002;
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_UPPERCASE = 0x0008;
constexpr uint32_t ES_LOWERCASE = 0x0010;
constexpr uint32_t ES_PASSWORD = 0x0020;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_READONLY = 0x0800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t ES_NUMBER = 0x2000;

// Static controls.
constexpr uint32_t SS_LEFT = 0x0000;
constexpr uint32_t SS_CENTER = 0x0001;
constexpr uint32_t SS_RIGHT = 0x0002;
// A grey rectangle outline without text.
constexpr uint32_t SS_GRAYFRAME = 0x0008;
// Takes in kinds such as SS_GRAYFRAME (0x0008) and leaves out SS_NOTIFY and SS_CENTERIMAGE, which
// are flags added to a kind.
constexpr uint32_t SS_TYPEMASK = 0x001F;
constexpr uint32_t SS_NOTIFY = 0x0100;
constexpr uint32_t SS_CENTERIMAGE = 0x0200;

// Combo boxes.
constexpr uint32_t CBS_SIMPLE = 0x0001;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
// Equal to CBS_SIMPLE | CBS_DROPDOWN, so a test for either bit alone also matches a fixed list;
// compare both bits together.
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CBS_SORT = 0x0100;

// List boxes.
constexpr uint32_t LBS_NOTIFY = 0x0001;
constexpr uint32_t LBS_SORT = 0x0002;
constexpr uint32_t LBS_MULTIPLESEL = 0x0008;
constexpr uint32_t LBS_EXTENDEDSEL = 0x0800;

// List views.
constexpr uint32_t LVS_ICON = 0x0000;
constexpr uint32_t LVS_REPORT = 0x0001;
constexpr uint32_t LVS_SMALLICON = 0x0002;
constexpr uint32_t LVS_LIST = 0x0003;
// The view is a two-bit number: LVS_LIST (3) contains the bit of LVS_REPORT (1), and LVS_ICON is
// 0.
constexpr uint32_t LVS_TYPEMASK = 0x0003;
constexpr uint32_t LVS_SINGLESEL = 0x0004;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
constexpr uint32_t LVS_OWNERDRAWFIXED = 0x0400;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t LVS_NOSORTHEADER = 0x8000;

// Extended styles form a word of their own and must not be mixed with the styles above:
// LVS_EX_CHECKBOXES and LVS_SINGLESEL are both 0x0004.
constexpr uint32_t LVS_EX_GRIDLINES = 0x0001;
constexpr uint32_t LVS_EX_SUBITEMIMAGES = 0x0002;
constexpr uint32_t LVS_EX_CHECKBOXES = 0x0004;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x0020;
constexpr uint32_t LVS_EX_DOUBLEBUFFER = 0x00010000;

// Tree views.
constexpr uint32_t TVS_HASBUTTONS = 0x0001;
constexpr uint32_t TVS_HASLINES = 0x0002;
constexpr uint32_t TVS_LINESATROOT = 0x0004;
constexpr uint32_t TVS_SHOWSELALWAYS = 0x0020;
constexpr uint32_t TVS_CHECKBOXES = 0x0100;

// Tab controls.
constexpr uint32_t TCS_BUTTONS = 0x0100;
constexpr uint32_t TCS_MULTILINE = 0x0200;

// Progress bars.
constexpr uint32_t PBS_SMOOTH = 0x01;
constexpr uint32_t PBS_VERTICAL = 0x04;

// Date and time pickers.
constexpr uint32_t DTS_UPDOWN = 0x0001;
constexpr uint32_t DTS_SHOWNONE = 0x0002;
constexpr uint32_t DTS_SHORTDATEFORMAT = 0x0000;
constexpr uint32_t DTS_LONGDATEFORMAT = 0x0004;
// Contains the bit of DTS_UPDOWN (0x0001), so a time picker is recognised only when both bits of
// 0x0009 are set.
constexpr uint32_t DTS_TIMEFORMAT = 0x0009;

} // namespace platform::ui
