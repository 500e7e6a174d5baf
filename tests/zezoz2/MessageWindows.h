#pragma once

#include <QImage>

#include <string>
#include <vector>

// The texts of the message windows shown over the main window's viewer (the message bar, the sign boards),
// each a top-level window whose text is its message.
std::vector<std::wstring> shownMessages();
// The main window as the screen shows it: its picture with the message windows over it.
QImage grabMainWindowWithMessages();
