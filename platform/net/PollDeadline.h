#pragma once

#include <algorithm>
#include <chrono>

namespace platform::net {

// The time left of a wait, as poll() takes it, so that an interrupted or repeated poll keeps the deadline.
class PollDeadline {
public:
    explicit PollDeadline(int milliseconds)
        : _end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}

    int remaining() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(_end - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

private:
    std::chrono::steady_clock::time_point _end;
};

} // namespace platform::net
