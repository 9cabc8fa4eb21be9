// The system clipboard as plain text. The text passes unchanged: line ends (CR LF) are kept.
// Needs the video system (zpVideoAcquire). Under X11 the text is served by this process: it
// stays on the clipboard while the process runs and pumps its events.
#pragma once

#include "../Core/zTypes.h"

// False when the system refuses.
bool zpSetClipboardText(const TzString& aText);
// Empty when the clipboard holds no text or cannot be read.
TzString zpClipboardText();
