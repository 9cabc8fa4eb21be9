// The world screens: a sector-like scene (default floor and walls, a one-way ledge, a slope,
// crates and a barrel) with one character driven by a fixed input script (walk, jump onto the
// ledge from below, duck, walk off and fall), drawn at fixed times with a debug overlay:
// fixtures coloured by group, the solid side of one-way surfaces, the floor and look-ahead
// rays, and the shadow lines. One line per frame goes to stdout:
//   frame N t=T x=X y=Y state=S dist=D standing=M foot=PX,PY png=FILE
#pragma once

#include <string>

// Writes world_1.png ... into aDir. Pictures, sheets and shader programs come from the archives
// in aMediaDir ("Brann" for the character when it is there, plain boxes otherwise). False when
// a frame cannot be drawn or written (the reason goes to stderr).
bool WriteWorldGallery(const std::string& aDir, const std::string& aMediaDir);
