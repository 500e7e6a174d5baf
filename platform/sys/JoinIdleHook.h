#pragma once

namespace platform::sys {

// Called over and over while a thread joins another, so that a thread that owns windows can serve
// the messages sent to it meanwhile (a worker blocked in such a send would never finish otherwise).
// One hook per process: the window layer sets it, and every thread class of the process reads it.
using JoinIdleHook = void (*)();
void setJoinIdleHook(JoinIdleHook hook);
JoinIdleHook joinIdleHook();

} // namespace platform::sys
