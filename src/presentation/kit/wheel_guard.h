// Fields that a turn of the wheel changes (menus, sliders, spin boxes, tab
// bars) take the wheel only while they have focus. Otherwise the wheel goes
// on to the page under them, so scrolling a page past a field never changes
// what the field holds.
#pragma once

class QWidget;

namespace vantrel {

// Lets `field` take the wheel only once focused (a click or Tab), and keeps
// the wheel itself from focusing it.
void guardWheel(QWidget *field);

} // namespace vantrel
