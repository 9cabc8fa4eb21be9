// Shared value types of the engine: strings, geometry, colours, callbacks, the engine error.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using TzString = std::u16string;

// Callbacks between objects. An empty std::function means "not assigned".
using TzCallback = std::function<void()>;
using TzCallbackObj = std::function<void()>;
using TzNotifyEvent = std::function<void(void* aSender)>;

// Shift state bits as window events carry them.
enum TzShiftBit : uint8_t { ssShift = 1 << 0, ssAlt = 1 << 1, ssCtrl = 1 << 2 };
using TzShiftState = uint8_t;

struct TzPoint2f {
  float X = 0, Y = 0;
};
struct TzPoint2i {
  int32_t X = 0, Y = 0;
};
struct TzPoint3f {
  float X = 0, Y = 0, Z = 0;
};
struct TzPoint4f {
  float X = 0, Y = 0, Z = 0, W = 0;
};
struct TzColor3f {
  float R = 0, G = 0, B = 0;
};
struct TzColor4f {
  float R = 0, G = 0, B = 0, A = 0;
};
// Channel by channel: a tint applied to a colour.
inline TzColor4f operator*(const TzColor4f& a, const TzColor4f& b) {
  return {a.R * b.R, a.G * b.G, a.B * b.B, a.A * b.A};
}
struct TzColor4b {
  uint8_t R = 0, G = 0, B = 0, A = 0;
};

struct TzQuad {
  TzPoint2f V1, V2, V3, V4;
};
struct TzQuadColors4b {
  TzColor4b V1, V2, V3, V4;
};
using TzArrayOfQuad = std::vector<TzQuad>;

struct TzRect4f {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Layouts divide by sizes that can be zero: a rectangle with NaN or infinite edges is not drawn.
inline bool IsFinite(const TzRect4f& aRect) {
  return std::isfinite(aRect.Left) && std::isfinite(aRect.Top) && std::isfinite(aRect.Right) &&
         std::isfinite(aRect.Bottom);
}

inline TzRect4f Rect4f(float aLeft, float aTop, float aWidth, float aHeight) {
  return {aLeft, aTop, aLeft + aWidth, aTop + aHeight};
}

// A rectangle whose edges, sizes, half sizes and centre are kept consistent by its setters.
struct TzRect4f_ {
  float fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
  float fWidth = 0, fHeight = 0, fHalfWidth = 0, fHalfHeight = 0;
  float fX = 0, fY = 0;

  void SetX(float v) {
    fX = v;
    fLeft = v - fHalfWidth;
    fRight = v + fHalfWidth;
  }
  void SetY(float v) {
    fY = v;
    fTop = v - fHalfHeight;
    fBottom = v + fHalfHeight;
  }
  void SetRight(float v) {
    fRight = v;
    fWidth = v - fLeft;
    fHalfWidth = fWidth * 0.5f;
    fX = v - fHalfWidth;
  }
  void SetBottom(float v) {
    fBottom = v;
    fHeight = v - fTop;
    fHalfHeight = fHeight * 0.5f;
    fY = v - fHalfHeight;
  }
};

struct TzDelimitedParts {
  TzString LeftPart, RightPart;
};

// The one error type of the engine; what() is UTF-8, Message() the UTF-16 text.
class EzError : public std::runtime_error {
 public:
  explicit EzError(const std::string& aMessageUtf8) : std::runtime_error(aMessageUtf8) {}
  explicit EzError(const TzString& aMessage);
  TzString Message() const;
};
