/*
 * Copies a page's type, number, links and checksums, then compares them with a page seen later. A
 * link holds only if both sides agree: after a snapshot of page 5 with next 6, isLinkedTo wants
 * page 6 with previous 5.
 */
#include "vazava/pager/PageSnapshot.h"

#include "vazava/pager/Page.h"

PageSnapshot::PageSnapshot(Page& page)
    : _type(page.type()), _number(page.pageNumber()), _previous(page.previous()), _next(page.next()),
      _checksum(page.checksum()), _previousChecksum(page.previousChecksum()), _nextChecksum(page.nextChecksum()) {}

// The page's own checksum must also equal the one remembered for the next page, so a page
// rewritten under the same number is told apart if its checksum changed.
bool PageSnapshot::isLinkedTo(Page& page) {
    return page.type() == _type && page.previous() == _number && page.pageNumber() == _next &&
           page.previousChecksum() == _checksum && page.checksum() == _nextChecksum;
}

bool PageSnapshot::isLinkedFrom(Page& page) {
    return page.type() == _type && page.next() == _number && page.pageNumber() == _previous &&
           page.nextChecksum() == _checksum && page.checksum() == _previousChecksum;
}

bool PageSnapshot::isBackLinkedTo(Page& page) {
    return page.type() == _type && page.pageNumber() == _previous && page.checksum() == _previousChecksum;
}

bool PageSnapshot::isUnlinkedFrom(Page& page) {
    return !(page.type() == _type) || page.previous() != _number || page.pageNumber() != _next;
}
