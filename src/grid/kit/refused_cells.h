#pragma once
// The keyboard back in the grid item it left for a button of the same
// window (a click, Tab) when that button's action answers with a box: a save refusing the
// record, a question kept open. The item's text is selected, so what is
// typed next replaces it (kit::refusedIn); a window that names another item
// in its refusal puts the keyboard there after the box, as before.

namespace kit {

// Once, for every window from now on (however often called).
void returnKeyboardToGridAfterBoxes();

} // namespace kit
