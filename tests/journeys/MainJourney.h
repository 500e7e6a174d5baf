#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>

class XDisplay;
class XProgram;

// What the main program's journeys share: where their pictures go, the colours the simulated recorders'
// cameras show, the wall's tiles and the operator's login.
std::string pngPath(const std::string& name);
uint32_t colourOf(int32_t camera);
bool near(QRgb pixel, uint32_t rgb);
// Waits until the first count tiles of the n x n layout show their cameras' colours; the picture is kept.
// The left panel, when shown, takes `left` pixels before the viewer.
bool tilesShow(XDisplay& display, const QRect& window, int n, int count, const std::string& name,
               int left = 0);
// The operator's login as a user makes it: the offered name typed over, the password left empty, Enter.
::testing::AssertionResult logsIn(XDisplay& display, XProgram& program);
// Closes the program by its title band's close button and answers Yes with Enter, once the question has
// the keyboard; the question's picture is kept when named.
::testing::AssertionResult closesWithYes(XDisplay& display, XProgram& program, const QRect& window,
                                         const std::string& picture = {});
