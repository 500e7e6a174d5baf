#include "platform/ui/ToolTipCtrl.h"

#include <QWidget>

namespace platform::ui {

CToolTipCtrl::~CToolTipCtrl() {
    for (const auto& tool : _tools) {
        apply(tool.first, std::wstring());
    }
}

bool CToolTipCtrl::create(CWnd* owner) {
    if (!owner || !owner->widget()) {
        return false;
    }
    _owner = owner->handle();
    return true;
}

bool CToolTipCtrl::addTool(CWnd* tool, const std::wstring& text) {
    if (!_owner || !tool || !tool->widget()) {
        return false;
    }
    _tools[tool->handle()] = text;
    apply(tool->handle(), _active ? text : std::wstring());
    return true;
}

void CToolTipCtrl::updateTipText(const std::wstring& text, CWnd* tool) {
    if (tool && _tools.count(tool->handle())) {
        _tools[tool->handle()] = text;
        apply(tool->handle(), _active ? text : std::wstring());
    }
}

void CToolTipCtrl::delTool(CWnd* tool) {
    if (tool && _tools.erase(tool->handle())) {
        apply(tool->handle(), std::wstring());
    }
}

void CToolTipCtrl::activate(bool active) {
    _active = active;
    for (const auto& tool : _tools) {
        apply(tool.first, active ? tool.second : std::wstring());
    }
}

std::wstring CToolTipCtrl::getText(CWnd* tool) const {
    const auto found = tool ? _tools.find(tool->handle()) : _tools.end();
    return found == _tools.end() ? std::wstring() : found->second;
}

void CToolTipCtrl::apply(HWND tool, const std::wstring& text) const {
    // A tool whose window is gone is skipped.
    if (CWnd* window = CWnd::fromHandle(tool); window && window->widget()) {
        window->widget()->setToolTip(QString::fromStdWString(text));
    }
}

} // namespace platform::ui
