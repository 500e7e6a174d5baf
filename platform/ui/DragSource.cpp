/*
 * Packs the bytes into Qt's MIME data and runs a drag from the window's widget, turning the
 * effects into Qt actions and the chosen action back into an effect.
 */
#include "platform/ui/DragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace platform::ui {

uint32_t doDragDrop(CWnd& source, const std::string& mimeType, const std::vector<uint8_t>& bytes,
                    uint32_t allowedEffects) {
    if (!source.widget()) {
        return DROPEFFECT_NONE;
    }
    auto* data = new QMimeData();
    data->setData(QString::fromStdString(mimeType),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    QDrag drag(source.widget());
    // The drag takes ownership of the data, so it is not deleted here.
    drag.setMimeData(data);
    Qt::DropActions actions;
    if (allowedEffects & DROPEFFECT_COPY) {
        actions |= Qt::CopyAction;
    }
    if (allowedEffects & DROPEFFECT_MOVE) {
        actions |= Qt::MoveAction;
    }
    if (allowedEffects & DROPEFFECT_LINK) {
        actions |= Qt::LinkAction;
    }
    // Blocks until the drag is over; a cancelled one falls to the default case.
    switch (drag.exec(actions)) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

} // namespace platform::ui
