// The two font-size commands: export the document as HWPML2X, step every
// character height, import it back and put the caret where it was.
#pragma once

#include <string_view>

class CHwpObject;

// Scales the whole document one step in `direction` (+1 or -1); every outcome is
// reported to the user in a message box titled "Lumora". `actionName` names the
// command in those messages (empty: generic wording).
void RunFontScaling(CHwpObject& hwp, int direction, std::u16string_view actionName);
// Handlers for "Font Size Up" / "Font Size Down"; always 1 for the host.
int FontSizeUp(CHwpObject& hwp);
int FontSizeDown(CHwpObject& hwp);
