// UI text: font descriptions, glyph atlases built on demand from the platform's glyph source,
// and text layout (alignment, word breaking, clipping, measuring) drawn as one textured quad per
// glyph through the renderer's font record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zTypes.h"
#include "Platform/zpFonts.h"

class TzTexture;
class TzUI_FontContainer;
class TzUI_FontManager;

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
// Set over TFontStyle: (1 << fsBold) | (1 << fsItalic).
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint8_t;

// Text flags (the values of the classic text-drawing flags).
constexpr uint32_t DT_CENTER = 1;       // each line centred horizontally
constexpr uint32_t DT_RIGHT = 2;
constexpr uint32_t DT_VCENTER = 4;      // the block of lines centred vertically
constexpr uint32_t DT_BOTTOM = 8;
constexpr uint32_t DT_WORDBREAK = 16;   // lines break at spaces to fit the rectangle's width
constexpr uint32_t DT_SINGLELINE = 32;  // line feeds do not break lines
constexpr uint32_t DT_CALCRECT = 1024;  // measure only: nothing is clipped or drawn

// Alpha of an atlas pixel from the white-on-black glyph render: (299 R + 587 G + 114 B) div 1000.
uint8_t GlyphAlpha(uint8_t aR, uint8_t aG, uint8_t aB);

class TzUI_FontDescription {
 public:
  virtual ~TzUI_FontDescription() = default;

  int32_t Height() const { return fHeight; }
  int32_t Weight() const { return fWeight; }
  uint8_t CharSet() const { return fCharSet; }
  TFontPitch Pitch() const { return fPitch; }
  TFontStyles Style() const { return fStyle; }
  const TzString& Name() const { return fName; }
  void SetHeight(int32_t aValue);
  void SetWeight(int32_t aValue);
  void SetCharSet(uint8_t aValue);
  void SetPitch(TFontPitch aValue);
  void SetStyle(TFontStyles aValue);
  void SetName(const TzString& aValue);
  // Copies the description; Changed is called once when anything differed.
  void AssignDescription(const TzUI_FontDescription& aSource);

  // "TAHOMA_8__400_1_0": upper-cased name, height, style letters B I U S, weight, character
  // set, pitch ordinal. Keys compare without regard to letter case.
  TzString Key() const;

 protected:
  virtual void Changed() {}

  TFontPitch fPitch = fpDefault;
  uint8_t fCharSet = 1;
  int32_t fWeight = 400;
  TFontStyles fStyle = 0;
  int32_t fHeight = 8;
  TzString fName = u"Tahoma";
};

// One registered glyph. blackbox is relative to the pen on the line's top.
struct TCharDesc {
  TzpGlyphMetrics Metrics;  // black box, origin, increments and A/B/C
  char16_t ch = 0;
  TzPoint2i texPos;         // top-left in the atlas; not placed when texCoord is empty
  TzRect4f texCoord;        // atlas rectangle in pixels
  TzRect4f texCoordInv;     // the same divided by the atlas size
  TzRect4f blackbox;        // (0, ascent - origin y, box width, ascent - origin y + box height)
  TzpGlyphImage Image;      // coverage, kept so a grown atlas is re-rendered without the source
  bool Missing = false;     // the face lacks the character: this is its missing-glyph box
  bool Placed() const { return texCoord.Right > texCoord.Left && texCoord.Bottom > texCoord.Top; }
};

// Called for every placed glyph: its 1-based index in the string, its rectangle and the pen.
using TOnPlaceTextChar = std::function<void(TzUI_FontContainer* aSender, const TCharDesc& aCharDesc,
                                            int32_t aCharPosInString, const TzRect4f& aVisualRect, float aX,
                                            float aY)>;

// The glyphs and the atlas shared by every font of one description.
class TzUI_FontContainer : public TzUI_FontDescription {
 public:
  TzUI_FontContainer(TzUI_FontManager* aManager, const TzUI_FontDescription& aDescription);
  ~TzUI_FontContainer() override;
  TzUI_FontContainer(const TzUI_FontContainer&) = delete;
  TzUI_FontContainer& operator=(const TzUI_FontContainer&) = delete;

  // Registers the characters of aStr not seen yet (CR and LF never); when any was new, the
  // atlas is laid out and rendered again, once.
  void RegisterAlphabet(const TzString& aStr);
  // Lays out and draws aStr in aTextRect (see the DT_ flags). aColor null: layout only, nothing
  // reaches the renderer. With DT_CALCRECT aTextRect receives the box of the placed glyphs.
  void DrawText(const TzString& aStr, const TzColor4f* aColor, TzRect4f& aTextRect, const TzRect4f* aClipRect,
                uint32_t aFlags, const TOnPlaceTextChar& aOnPlaceTextChar = {});
  // Draws aStr from (aX, aY) without layout: LF moves down a row, CR back to aX. The first
  // simple draw also registers the printable ASCII characters.
  void DrawSimpleText(const TzString& aStr, float aX, float aY, const TzColor4f& aColor);

  float RowHeight() const { return fRowHeight; }
  const TzString& UniqueName() const { return fUniqueName; }
  TzPoint2i TexSize() const { return fTexSize; }
  TzTexture* Texture() const { return fTexture; }
  int32_t RefCount() const { return fRefCount; }
  TzUI_FontManager* Manager() const { return fManager; }
  int32_t Ascent() const { return fAscent; }
  // The registered glyph of aChar, or null.
  const TCharDesc* FindChar(char16_t aChar) const;
  // Registered glyphs in the order they were registered.
  const std::vector<TCharDesc>& Alphabet() const { return fAlphabet; }
  // How many times the atlas was laid out and rendered.
  int32_t AtlasBuilds() const { return fAtlasBuilds; }
  // Atlas texture name: the key followed by "#4PS".
  TzString TextureName() const { return fUniqueName + u"#4PS"; }

 private:
  friend class TzUI_FontManager;
  struct Line {
    int32_t Count = 0;     // characters on the line
    int32_t Consumed = 0;  // the same with what ends it and the blanks after it
    float Width = 0;       // right edge relative to the line's start
  };
  Line MeasureLine(const TzString& aStr, int32_t aFrom, uint32_t aFlags, float aMaxRight) const;
  float Advance(char16_t aChar) const;
  void LayOutAtlas();
  void RenderAtlas();
  void BeginQuads(const TzColor4f& aColor, size_t aCapacity);
  // Places one glyph with its pen at (aX, aY), the line's top; returns the next pen x.
  float PlaceChar(const TCharDesc& aDesc, int32_t aIndex, float aX, float aY, const TzRect4f* aClip,
                  bool aMeasure, TzRect4f& aBounds, bool& aHasBounds, const TOnPlaceTextChar& aOnPlace);

  TzTexture* fTexture = nullptr;
  std::unique_ptr<TzpGlyphSource> fSource;
  std::vector<TCharDesc> fAlphabet;
  std::unordered_map<char16_t, size_t> fIndex;
  int32_t fAscent = 0;
  float fRowHeight = 0;
  TzString fUniqueName;
  TzPoint2i fTexSize;
  TzUI_FontManager* fManager;
  int32_t fRefCount = 0;
  bool fIsNew = true;
  int32_t fAtlasBuilds = 0;
};

// A font of the UI: a description that draws through its manager's shared container.
class TzUI_Font : public TzUI_FontDescription {
 public:
  explicit TzUI_Font(TzUI_FontManager* aManager = nullptr) : fManager(aManager) {}
  ~TzUI_Font() override;
  TzUI_Font(const TzUI_Font&) = delete;
  TzUI_Font& operator=(const TzUI_Font&) = delete;

  void DrawText(const TzString& aStr, const TzColor4f* aColor, TzRect4f& aTextRect, const TzRect4f* aClipRect,
                uint32_t aFlags);
  void DrawSimpleText(float aX, float aY, const TzString& aStr, const TzColor4f& aColor);
  // Width and height of the inked text from (0, 0), line feeds counted, no wrapping.
  TzPoint2f SizeOfText(const TzString& aStr);
  // Caret point before character aPos + 1 (1-based): its left edge, or the last character's
  // right edge at or past the end; y is the middle of its line. (0, 0) for an empty string.
  TzPoint2f PosOfChar(const TzString& aStr, int32_t aPos, TzRect4f& aRect, uint32_t aFlags);
  // Caret index for a point: the 1-based index of the character containing it, minus 1 in its
  // left half; -1 when no character contains it.
  int32_t CharOfPos(const TzString& aStr, const TzPoint2f& aCoord, TzRect4f& aRect, uint32_t aFlags);
  float RowHeight();

  TzUI_FontManager* Manager() const { return fManager; }
  // Attaches the font to a manager (releasing a container of another manager).
  void SetManager(TzUI_FontManager* aManager);
  // The container, acquired on first use; null without a manager.
  TzUI_FontContainer* Container();

 protected:
  void Changed() override;

 private:
  friend class TzUI_FontManager;
  void ReleaseContainer();
  TzUI_FontContainer* fFontOwner = nullptr;
  TzUI_FontManager* fManager;
};

using TzGlyphSourceFactory = std::function<std::unique_ptr<TzpGlyphSource>(const TzpFontRequest& aRequest)>;

// Owns the containers, one per description key, and creates fonts.
class TzUI_FontManager {
 public:
  // aGlyphSources empty: the platform's glyph source.
  explicit TzUI_FontManager(TzGlyphSourceFactory aGlyphSources = {});
  ~TzUI_FontManager();
  TzUI_FontManager(const TzUI_FontManager&) = delete;
  TzUI_FontManager& operator=(const TzUI_FontManager&) = delete;

  std::unique_ptr<TzUI_Font> CreateFont(const TzString& aName, int32_t aHeight, TFontStyles aStyle = 0,
                                        int32_t aWeight = 400, uint8_t aCharSet = 1, TFontPitch aPitch = fpDefault);
  std::unique_ptr<TzUI_Font> CreateFont(const TzUI_FontDescription& aDesc);
  // Attaches an existing font to this manager and acquires its container.
  void CreateFont(TzUI_Font& aFont);

  // The container for aDesc's key, created when absent; its count goes up by one.
  TzUI_FontContainer* Acquire(const TzUI_FontDescription& aDesc);
  // Drops one reference; the container is freed at zero. Releasing one that is not counted
  // raises "Assertion failure".
  void Release(TzUI_FontContainer* aContainer);

  TzUI_FontContainer* FindContainer(const TzString& aKey) const;
  size_t ContainerCount() const { return fFontOwners.size(); }
  std::unique_ptr<TzpGlyphSource> CreateGlyphSource(const TzpFontRequest& aRequest) const;

  // Largest atlas side; a glyph that does not fit is not drawn.
  int32_t mMaxTextureSize = 4096;

 private:
  TzGlyphSourceFactory fGlyphSources;
  std::map<TzString, std::unique_ptr<TzUI_FontContainer>, TzCaseInsensitiveLess> fFontOwners;
};
