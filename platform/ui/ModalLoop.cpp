/*
 * Blocks the caller in a nested QEventLoop; _loop points at it only meanwhile, so a second run()
 * returns at once.
 */
#include "platform/ui/ModalLoop.h"

#include <QEventLoop>

namespace platform::ui {

void ModalLoop::run() {
    if (_loop) {
        return;
    }
    QEventLoop loop;
    _loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    _loop = nullptr;
}

void ModalLoop::end() {
    if (_loop) {
        _loop->quit();
    }
}

} // namespace platform::ui
