// Focus outlines follow the person's last input: a key press shows the
// focused control's outline, a click or a touch hides it until the next key,
// wherever focus goes meanwhile (a menu closing, a button that turns disabled
// handing focus on). Painted controls ask showsFocusOutline(); style sheets
// of buttons match focusOutlineProperty in place of :focus, for the focused
// widget carries it set to true while its outline shows.
#pragma once

class QWidget;

namespace vantrel {

inline constexpr char focusOutlineProperty[] = "focusOutline";

// Starts following the application's input (once; later calls do nothing).
void followFocusInput();
// True while the keyboard, not a pointer, moved last.
bool keyboardLeadsFocus();
// `widget` has focus and the keyboard leads: its outline is drawn.
bool showsFocusOutline(const QWidget *widget);

} // namespace vantrel
