// Dialogue lines on screen: a framed picture of the speaker with the text at the top left,
// newer lines pushing older ones down, each fading out when its time is up.
#pragma once

#include <memory>
#include <vector>

#include "Core/zTypes.h"

class TzUI_Application;
class TzDialogs;
class TzUI_Label;
class TzUI_Image;
class TzUI_FadeAnimationImage;

class TzDialog {
 public:
  // Builds the frame in the UI's current modality and shows it.
  TzDialog(TzDialogs* aParent, const TzString& aAvatarName, const TzString& aText, float aDuration);
  // Unhooks and frees the frame when it still exists.
  ~TzDialog();
  TzDialog(const TzDialog&) = delete;
  TzDialog& operator=(const TzDialog&) = delete;

  // Counts a positive duration down; at its end the frame fades out. Not positive: stays.
  void Update(float aTimeDelta);
  // Slides the frame 140 pixels further down over a second.
  void MoveDown();

  TzUI_FadeAnimationImage* MainUI() const { return fMainUI; }
  TzUI_Label* Text() const { return fText; }
  TzUI_Image* Avatar() const { return fAvatar; }
  float Duration() const { return fDuration; }
  const TzRect4f& TargetMoveRect() const { return fTargetMoveRect; }

 private:
  TzDialogs* fParent;
  TzUI_Label* fText = nullptr;
  TzUI_Image* fAvatar = nullptr;
  // Owned by the UI; cleared by its destroy notification.
  TzUI_FadeAnimationImage* fMainUI = nullptr;
  float fDuration;
  TzRect4f fTargetMoveRect;
};

class TzDialogs {
 public:
  // The lines show in aUI (the scene's).
  explicit TzDialogs(TzUI_Application* aUI) : fUI(aUI) {}
  ~TzDialogs() { Clear(); }
  TzDialogs(const TzDialogs&) = delete;
  TzDialogs& operator=(const TzDialogs&) = delete;

  // Frees every line, newest first.
  void Clear();
  // Updates every line, newest first. A line whose time is up only starts closing its frame:
  // it leaves the list when the UI frees the frame at its safe point.
  void Update(float aTimeDelta);
  void Add(const TzString& aAvatarName, const TzString& aText, float aDuration);

  TzUI_Application* UI() const { return fUI; }
  // Oldest first.
  const std::vector<std::unique_ptr<TzDialog>>& Items() const { return fItems; }

 private:
  friend class TzDialog;
  void Remove(TzDialog* aDialog);

  TzUI_Application* fUI;
  std::vector<std::unique_ptr<TzDialog>> fItems;
};
