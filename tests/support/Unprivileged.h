#pragma once

#include <functional>

// Runs the action without the rights to bypass file permissions: as root, in a child process that
// becomes nobody (uid and gid 65534); otherwise in this process. Answers the action's result (0 to
// 255; -1 when the child did not end normally, 255 when it could not drop root).
int runUnprivileged(const std::function<int()>& action);
