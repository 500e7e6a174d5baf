/*
 * Renders both ends of an interval in a single format call, since a second call would replace the
 * first text.
 */
#include "basekit/Interval.h"

void Interval::toString(IFormatable& out) const {
    out.format("[%d/%02d/%02d %02d:%02d:%02d, %d/%02d/%02d %02d:%02d:%02d]", _begin.getYear(),
               _begin.getMonth(), _begin.getDay(), _begin.getHour(), _begin.getMinute(), _begin.getSecond(),
               _end.getYear(), _end.getMonth(), _end.getDay(), _end.getHour(), _end.getMinute(),
               _end.getSecond());
}
