// The gallery's UI screen: panels laid out at 640 x 480 and re-anchored to the window, every
// skin kind, an object half-way through a fade, a dialog modality behind its delimiter and the
// plain theme's cursor.
#pragma once

// Draws the screen with the current renderer (gRender) over the whole client area.
void DrawUIGallery(int aWidth, int aHeight);
