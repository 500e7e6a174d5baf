#pragma once

#include <string>
#include <vector>

// Control of the fake registration library.
namespace fake_zudozivu {

// Forgets the calls and the answers: every export then answers 0 (the truth functions 1).
void reset();
// What the export of this name answers from now on.
void answer(const std::string& function, int result);
// The calls so far, each as "name(argument,argument,...)".
std::vector<std::string> calls();

} // namespace fake_zudozivu
