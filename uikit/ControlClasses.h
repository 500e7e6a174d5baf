#pragma once

// Registers the window classes of the owner-drawn controls, in the order of the main window's start-up
// (after the work-area check, before any control is made), and the colour radio button's class.
void registerControlClasses();
