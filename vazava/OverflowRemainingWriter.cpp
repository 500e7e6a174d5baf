/*
 * Writes the rest of a split payload, then takes the buffer position it leaves as the page's first
 * item offset.
 */
#include "vazava/OverflowRemainingWriter.h"

#include "vazava/IRecordable.h"
#include "vazava/pager/Page.h"

void OverflowRemainingWriter::initialize(Page& page) {
    page.buffer().setPosition(Page::IndexData);
    _element.writePayload(page.buffer(), _written, _remaining);
    page.setFirstItemOffset(static_cast<uint32_t>(page.buffer().position()));
}
