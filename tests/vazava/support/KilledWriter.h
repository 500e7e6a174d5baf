#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A machine that stops in the middle of writing: the writer runs in a forked child and is killed
// (SIGKILL) a pause after it first calls ready. The writer calls ready once it has something on disk
// and then goes on writing; a writer that returns or throws ends the child. Empty when the child was
// killed, else what happened instead.
std::string killWriterAfterReady(const std::function<void(const std::function<void()>& ready)>& writer,
                                 uint32_t pauseMicroseconds);
