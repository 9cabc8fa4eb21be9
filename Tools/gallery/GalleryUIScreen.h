// One UI screen of the gallery: an 800 x 600 window without post effects, with the shipped
// faces and the archives of the media folder, drawn by the caller and written to a PNG file.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UI/zUI_SkinControls.h"

class TzGLRender;

// aMediaDir: the folder of the archives and the shipped ".ttf" files, with its trailing
// separator. aDraw draws the screen (clearing it first). False when drawing failed or the PNG
// cannot be written (the reason goes to stderr).
bool WriteUIScreen(const std::string& aPngFile, const std::string& aMediaDir,
                   const std::function<void(TzGLRender& aRender)>& aDraw);

// A new control of class T in aOwner with the bounds.
template <class T>
T* GalleryControl(TzUI_Object* aOwner, float aLeft, float aTop, float aWidth, float aHeight) {
  T* c = TzUI_Object::Create<T>(aOwner);
  c->SetBounds(aLeft, aTop, aWidth, aHeight);
  return c;
}

template <class T>
T* Captioned(T* aButton, const TzString& aCaption) {
  aButton->SetCaption(aCaption);
  return aButton;
}

// Controls shown in a named state; "Disable" disables the control.
using TzGalleryStates = std::vector<std::pair<TzUI_SkinControl*, TzString>>;
void ForceStates(const TzGalleryStates& aStates);
