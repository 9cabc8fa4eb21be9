/*
 * Bridges TzString and the SDL clipboard, converting through UTF-8 both ways.
 */
#include "zpClipboard.h"

#include <SDL.h>

#include "../Core/zStrings.h"

bool zpSetClipboardText(const TzString& aText) { return SDL_SetClipboardText(ToUtf8(aText).c_str()) == 0; }

TzString zpClipboardText() {
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  TzString result = FromUtf8(text);
  // SDL allocated this copy.
  SDL_free(text);
  return result;
}
