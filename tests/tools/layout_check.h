// What a person would find wrong with the shown windows at their present
// size, for the scenario driver's "layout" command. It looks at the named
// controls (buttons, fields, lists' hotspots, anything that takes the
// keyboard), the named text labels and the named items of scene views:
//   "outside"  part of it lies outside its window;
//   "cut"      a box it sits in cuts part of it off and cannot scroll to it
//              (a scroll area with that scroll bar turned off counts);
//   "covered"  another named control, or a small named panel, lies over it
//              where a person would look or press (a large layer such as a
//              sheet or a scrim hides what is under it and is no fault);
//   "clipped"  its one line of text is wider than its box, or its wrapped
//              text taller, and is cut without an ellipsis;
//   "elided"   its text ends in an ellipsis though the whole text would fit
//              in its box and the free room beside it in its row;
//   "offscreen" a dialog's window reaches past the screen.
#pragma once

#include "platform/json.h"

#include <QSize>
#include <qcoro/qcorotask.h>

#include <chrono>

class QWidget;

namespace vantrel::test {

// Resizes the window to `size`, as a person drags its corner, and waits
// until its widgets stop changing size, or for `bound` at most while a table
// keeps playing: {"settled": bool, "ms": waited}. Throws DriverError naming
// the widgets that went back and forth between two sizes: a layout undoing
// its own change.
QCoro::Task<Json> resizeWindow(QWidget *window, QSize size, std::chrono::milliseconds bound);

// {"checked": N, "faults": [{"fault", "name", "geometry": [x, y, w, h] in its
// window, and "by" (what covers or cuts it) or "text" where they apply}]}.
Json layoutFaults();

// One fault of those as a line: the fault and the name, " by " what covers
// or cuts it, and the text cut, where they apply.
QString faultLine(const Json &fault);

} // namespace vantrel::test
