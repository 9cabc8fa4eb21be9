// The gallery's controls screen: every button class in every state, check boxes, panels, a
// hint, gauges, shapes, labels in each alignment with wrapping and clipping, and Latin and
// Cyrillic text at 8, 16 and 24 points, regular and bold, drawn by a UI application with the
// plain theme and the shipped faces, written to a PNG file.
#pragma once

#include <string>

// Renders the screen in its own 800 x 600 window with the faces of aMediaDir (the folder of
// the shipped ".ttf" files, with its trailing separator). False when the PNG cannot be
// written (the reason goes to stderr).
bool WriteControlsGallery(const std::string& aPngFile, const std::string& aMediaDir);
