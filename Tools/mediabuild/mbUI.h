// The interface pictures: windows, control skins, cursors, status symbols, PDA and avatars.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A place inside a window the game puts something on (a button, a slot, a label).
struct TzMbLayoutRect {
  std::string Kind;  // "button", "slot", "label", "caption", "page", "icon", "bar"
  int X, Y, W, H;
};

struct TzMbWindowLayout {
  std::string Kind;  // the "kind" of the ui_window generator
  int Width, Height;
  std::vector<TzMbLayoutRect> Rects;
};

// Every window's size and the places its picture frames.
const std::vector<TzMbWindowLayout>& MbWindowLayouts();
// Each window of the UI folder with its layout rectangles drawn over it, one PNG per window.
void MbLayoutOverlays(const std::filesystem::path& aUiDir, const std::filesystem::path& aOutDir);
