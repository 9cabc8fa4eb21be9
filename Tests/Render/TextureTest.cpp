// Textures: name flags, kinds, filters, sizes, compression, the cache record, the registry
// and "Textures.ctn".
#include <algorithm>
#include <fstream>
#include <iterator>

#include "RenderTestUtil.h"
#include "Resources/zTexCache.h"

using namespace rtest;

namespace {

// Expected result of parsing one name. Kind is compared only when HasKind is set.
struct FlagCase {
  const char* Name;
  bool HasKind;
  TzTextureKind Kind;
  TzTextureFilter Filter;
  bool NoCompression, KeepSize;
};

TEST(TextureFlags, LettersAfterTheLastHash) {
  // The flag letters are 0, 1, 4, 8 and N for the kind, P and L for the filter, C for no
  // compression and S for keep size. "#LP" shows that P wins over L.
  const FlagCase cases[] = {
      {"UI:a.png", false, tkRGB_A0, tfMipmap, false, false},
      {"UI:a.png#", false, tkRGB_A0, tfMipmap, false, false},
      {"UI:a.png#0", true, tkRGB_A0, tfMipmap, false, false},
      {"UI:a.png#1", true, tkRGB_A1, tfMipmap, false, false},
      {"UI:a.png#4", true, tkRGB_A4, tfMipmap, false, false},
      {"UI:a.png#8", true, tkRGB_A8, tfMipmap, false, false},
      {"UI:a.png#N", true, tkNormalMap, tfMipmap, false, false},
      // Kind letters in their order of precedence, wherever they stand.
      {"UI:a.png#N80", true, tkRGB_A0, tfMipmap, false, false},
      {"UI:a.png#8N4", true, tkRGB_A4, tfMipmap, false, false},
      {"UI:a.png#P", false, tkRGB_A0, tfPoint, false, false},
      {"UI:a.png#L", false, tkRGB_A0, tfLinear, false, false},
      {"UI:a.png#LP", false, tkRGB_A0, tfPoint, false, false},
      {"UI:a.png#8CS", true, tkRGB_A8, tfMipmap, true, true},
      // Case-sensitive: lower-case letters are no flags.
      {"UI:a.png#ncsplx", false, tkRGB_A0, tfMipmap, false, false},
      // Only the text after the last "#" counts.
      {"UI:a#8C.png#L", false, tkRGB_A0, tfLinear, false, false},
  };
  for (const auto& c : cases) {
    // Each case checks every field of the parse, with the name added to any failure message.
    const TzTextureFlags f = ParseTextureFlags(FromUtf8(c.Name));
    EXPECT_EQ(f.HasKind, c.HasKind) << c.Name;
    if (c.HasKind) {
      EXPECT_EQ(f.Kind, c.Kind) << c.Name;
    }
    EXPECT_EQ(f.Filter, c.Filter) << c.Name;
    EXPECT_EQ(f.NoCompression, c.NoCompression) << c.Name;
    EXPECT_EQ(f.KeepSize, c.KeepSize) << c.Name;
  }
}

// Each forced letter removes that letter from the flags in either case and is then appended; other
// letters keep their order. "#8cP" with "CSL" loses the c, keeps 8P and becomes "#8PCSL". A name
// with no "#" gets one added.
TEST(TextureFlags, ForcedLettersReplaceTheirOwnInEitherCaseAndKeepTheRest) {
  const struct {
    const char *Name, *Forced, *Expected;
  } cases[] = {
      {"UI:a.png", "CSL", "UI:a.png#CSL"},
      {"UI:a.png#", "CSL", "UI:a.png#CSL"},
      {"UI:a.png#8cP", "CSL", "UI:a.png#8PCSL"},
      {"UI:a.png#NLn", "N", "UI:a.png#LN"},
      {"UI:a#8.png#4", "N", "UI:a#8.png#4N"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(WithTextureFlags(FromUtf8(c.Name), FromUtf8(c.Forced))), c.Expected) << c.Name;
}

// The filter result is the lower of the wanted filter and the setting, in the order Point, Linear,
// Mipmap. MipLevelsOf gives floor(log2) of the longer side: 512 gives 9, 300 gives 8 and 1 gives
// 0.
TEST(TextureFlags, SettingLimitsTheFilter) {
  const TzTextureFilter all[] = {tfPoint, tfLinear, tfMipmap};
  for (auto wanted : all) {
    EXPECT_EQ(LimitTextureFilter(wanted, tfPoint), tfPoint);
    EXPECT_EQ(LimitTextureFilter(wanted, tfMipmap), wanted);
  }
  EXPECT_EQ(LimitTextureFilter(tfMipmap, tfLinear), tfLinear);
  EXPECT_EQ(LimitTextureFilter(tfPoint, tfLinear), tfPoint);
  EXPECT_EQ(LimitTextureFilter(tfLinear, tfLinear), tfLinear);
  EXPECT_EQ(MipLevelsOf(512, 256), 9u);
  EXPECT_EQ(MipLevelsOf(1, 1), 0u);
  EXPECT_EQ(MipLevelsOf(3, 300), 8u);
}

class Textures : public GLRenderTest {
 protected:
  // A picture file in the in-memory archive, 24-bit or 32-bit.
  void AddBmp(const TzString& aName, int aWidth, int aHeight, bool aAlpha) {
    // Colours differ from pixel to pixel, and alpha runs from 128 to 255, so a 32-bit picture
    // really contains translucent pixels.
    AddFile(aName, MakeBmp(MakeGraphic(aWidth, aHeight, aAlpha, [](int x, int y) {
              return Byte4((x * 7) & 255, (y * 5) & 255, (x + y) & 255, 128 + ((x ^ y) & 127));
            })));
  }
  // Level aLevel as RGBA bytes (decompressed by the driver), with its size.
  std::vector<uint8_t> Pixels(TzTexture* aTexture, int aLevel, int* aWidth = nullptr, int* aHeight = nullptr) {
    glActiveTexture(GL_TEXTURE0);
    GLint old = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glBindTexture(GL_TEXTURE_2D, static_cast<TzGLTexture*>(aTexture)->Handle());
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, aLevel, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, aLevel, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!p.empty()) glGetTexImage(GL_TEXTURE_2D, aLevel, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old));
    if (aWidth) *aWidth = w;
    if (aHeight) *aHeight = h;
    return p;
  }
  // Uses the same bind-and-restore steps as Pixels, for a single level parameter.
  GLint LevelParam(TzTexture* aTexture, int aLevel, GLenum aParam) {
    GLint old = 0, v = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glBindTexture(GL_TEXTURE_2D, static_cast<TzGLTexture*>(aTexture)->Handle());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, aLevel, aParam, &v);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old));
    return v;
  }
  // Returns the file's bytes unchanged; a missing file gives an empty string.
  std::string ReadText(const std::string& aName) {
    std::ifstream f(fMedia.Path() / aName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// Without a kind flag, the decoded picture decides the kind: the 24-bit file gives tkRGB_A0 and
// the 32-bit one gives tkRGB_A8. A kind flag overrides that either way.
TEST_F(Textures, KindFollowsFlagsOrTheDecodedAlpha) {
  Start();
  AddBmp(u"Pics:rgb.bmp", 8, 8, false);
  AddBmp(u"Pics:rgba.bmp", 8, 8, true);
  struct Case {
    const char16_t* Name;
    TzTextureKind Kind;
  } cases[] = {{u"Pics:rgb.bmp", tkRGB_A0}, {u"Pics:rgb.bmp#8", tkRGB_A8}, {u"Pics:rgba.bmp", tkRGB_A8},
               {u"Pics:rgba.bmp#0", tkRGB_A0}, {u"Pics:rgba.bmp#1", tkRGB_A1}, {u"Pics:rgba.bmp#N", tkNormalMap}};
  for (const auto& c : cases) {
    TzTexture* t = fRender->LoadTexture(c.Name);
    EXPECT_EQ(t->Kind(), c.Kind) << ToUtf8(c.Name);
    EXPECT_EQ(t->Width(), 8);
    EXPECT_TRUE(Logged(TzString(u"Loading texture: ") + c.Name)) << ToUtf8(c.Name);
  }
  EXPECT_TRUE(fMessages.empty());
}

struct CompressionCase {
  const char16_t* Flags;
  GLint Format;  // 0: uncompressed
  int Level0Bytes;
};

// Level 0 byte sizes: DXT1 uses 8 bytes per 4 x 4 block, so 64 x 64 takes 256 blocks x 8 = 2048 =
// 64 * 64 / 2. DXT3, DXT5 and RGTC2 use 16 bytes per block, so 4096. The C flag keeps 4 bytes per
// pixel.
TEST_F(Textures, DriverCompressesByKind) {
  Start();
  const CompressionCase cases[] = {{u"#0", GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 64 * 64 / 2},
                                   {u"#1", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 64 * 64},
                                   {u"#4", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 64 * 64},
                                   {u"#8", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 64 * 64},
                                   {u"#N", GL_COMPRESSED_RG_RGTC2, 64 * 64},
                                   {u"#8C", 0, 64 * 64 * 4},
                                   {u"#0CP", 0, 64 * 64 * 4}};
  const TzGraphic g = MakeGraphic(64, 64, true, [](int x, int y) { return Byte4(x * 4, y * 4, 0, 255); });
  for (const auto& c : cases) {
    TzTexture* t = fRender->CreateTexture(TzString(u"gen") + c.Flags, g, false);
    const bool compressed = c.Format != 0;
    EXPECT_EQ(t->Compression(), compressed) << ToUtf8(c.Flags);
    EXPECT_EQ(LevelParam(t, 0, GL_TEXTURE_COMPRESSED) != 0, compressed) << ToUtf8(c.Flags);
    if (compressed) {
      EXPECT_EQ(LevelParam(t, 0, GL_TEXTURE_INTERNAL_FORMAT), c.Format) << ToUtf8(c.Flags);
      EXPECT_EQ(LevelParam(t, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), c.Level0Bytes) << ToUtf8(c.Flags);
    }
  }
  // The setting turns compression off for every texture.
  auto s = Settings();
  // With compression disallowed, even "#8", which compresses by default, stays uncompressed.
  s.AllowTextureCompression = false;
  Start(s);
  TzTexture* t = fRender->CreateTexture(u"gen#8", g, false);
  EXPECT_FALSE(t->Compression());
  EXPECT_EQ(LevelParam(t, 0, GL_TEXTURE_COMPRESSED), 0);
}

struct SizeCase {
  int32_t TextureSize;  // setting, percent
  int32_t TextureFilter;
  const char16_t* Flags;
  int RealW, RealH;
  float ToX;
  uint32_t MipLevels;
  TzTextureFilter Filter;
};

TEST_F(Textures, DownscalingPaddingAndMipmapsBySettingsAndFlags) {
  // With the mipmap filter, the picture is scaled by the size setting and then padded up to powers
  // of two. 300 x 200 gives 512 x 256; at 50% it is 150 x 100 padded to 256 x 128; at 25% it is 75
  // x 50 padded to 128 x 64. ToX is the scale divided by the real width, and S keeps the full size
  // despite the setting.
  const SizeCase cases[] = {
      {100, 2, u"#C", 512, 256, 1.0f / 512, 9, tfMipmap},
      {50, 2, u"#C", 256, 128, 0.5f / 256, 8, tfMipmap},
      {25, 2, u"#C", 128, 64, 0.25f / 128, 7, tfMipmap},
      {50, 2, u"#CS", 512, 256, 1.0f / 512, 9, tfMipmap},
      // Without mipmaps the picture keeps its own size (the driver takes any size).
      {100, 1, u"#C", 300, 200, 1.0f / 300, 0, tfLinear},
      {50, 1, u"#C", 150, 100, 0.5f / 150, 0, tfLinear},
      {100, 0, u"#CL", 300, 200, 1.0f / 300, 0, tfPoint},
      {100, 2, u"#CP", 300, 200, 1.0f / 300, 0, tfPoint},
  };
  const TzGraphic g = MakeGraphic(300, 200, false, [](int x, int y) { return Byte4(x & 255, y & 255, 9); });
  for (const auto& c : cases) {
    auto s = Settings();
    // Maps the percentage in the case to the setting's enum; any other value means full size.
    s.TextureSize = c.TextureSize == 50 ? ts50 : c.TextureSize == 25 ? ts25 : ts100;
    s.TextureFilter = static_cast<TzTextureFilter>(c.TextureFilter);
    Start(s);
    auto* t = static_cast<TzGLTexture*>(fRender->CreateTexture(TzString(u"big") + c.Flags, g, false));
    const std::string what = std::to_string(c.TextureSize) + "% filter " + std::to_string(c.TextureFilter) + " " + ToUtf8(c.Flags);
    EXPECT_EQ(t->Width(), 300) << what;
    EXPECT_EQ(t->Height(), 200) << what;
    EXPECT_EQ(t->RealWidth(), c.RealW) << what;
    EXPECT_EQ(t->RealHeight(), c.RealH) << what;
    EXPECT_FLOAT_EQ(t->ToTexCoordsX(), c.ToX) << what;
    EXPECT_EQ(t->MipLevels(), c.MipLevels) << what;
    EXPECT_EQ(t->Filter(), c.Filter) << what;
    // The smallest level must be RealW >> MipLevels wide, and at least 1: 512 >> 9 gives 1, and
    // 300 >> 0 gives 300.
    EXPECT_EQ(LevelParam(t, static_cast<int>(c.MipLevels), GL_TEXTURE_WIDTH), std::max(c.RealW >> c.MipLevels, 1)) << what;
  }
}

// A 3 x 2 picture is padded to 4 x 2. Level 1 is 2 x 1, and its second pixel averages picture
// column 2 with the transparent margin: red (200 + 0) / 2 = 100 and alpha (255 + 0) / 2 = 127.
TEST_F(Textures, PaddedMarginIsTransparentAndLevelsAreHalved) {
  Start();
  TzTexture* t = fRender->CreateTexture(u"pad#8C", MakeGraphic(3, 2, true, [](int, int) { return Byte4(200, 100, 40, 255); }), false);
  int w = 0, h = 0;
  const auto p0 = Pixels(t, 0, &w, &h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(p0[0], 200);
  EXPECT_EQ(p0[3 * 4 + 3], 0);  // added column: transparent black
  const auto p1 = Pixels(t, 1, &w, &h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(p1[0], 200);
  EXPECT_EQ(p1[4 + 0], 100);  // average of one picture column and one margin column
  EXPECT_EQ(p1[4 + 3], 127);
}

// Covers uncompressed, compressed, normal-map, linear and point textures. The copy starts from an
// empty graphic, so every size, kind, filter and level it ends with comes from the record.
TEST_F(Textures, CacheRecordRestoresTheSameTexture) {
  Start();
  const TzGraphic g = MakeGraphic(40, 24, true, [](int x, int y) { return Byte4(x * 6, y * 10, (x * y) & 255, 255 - x); });
  for (const char16_t* flags : {u"#8C", u"#8", u"#0", u"#NL", u"#1P"}) {
    TzTexture* a = fRender->CreateTexture(TzString(u"orig") + flags, g, false);
    TzMemoryStream record;
    a->SaveToCache(record);
    TzTexture* b = fRender->CreateTexture(TzString(u"copy") + flags, TzGraphic{}, false);
    ASSERT_EQ(b->RealWidth(), 0);
    record.SetPosition(0);
    ASSERT_TRUE(b->LoadFromCache(record)) << ToUtf8(flags);
    EXPECT_EQ(b->Width(), a->Width());
    EXPECT_EQ(b->Height(), a->Height());
    EXPECT_EQ(b->RealWidth(), a->RealWidth());
    EXPECT_EQ(b->RealHeight(), a->RealHeight());
    EXPECT_EQ(b->Kind(), a->Kind());
    EXPECT_EQ(b->Filter(), a->Filter());
    EXPECT_EQ(b->Compression(), a->Compression());
    EXPECT_FLOAT_EQ(b->ToTexCoordsX(), a->ToTexCoordsX());
    const uint32_t levels = static_cast<TzGLTexture*>(a)->MipLevels();
    EXPECT_EQ(static_cast<TzGLTexture*>(b)->MipLevels(), levels);
    for (uint32_t l = 0; l <= levels; ++l)
      EXPECT_EQ(Pixels(a, static_cast<int>(l)), Pixels(b, static_cast<int>(l))) << ToUtf8(flags) << " level " << l;
  }
}

// Each attempt creates a forced texture and releases it, so attempts never share a registry entry.
// A refused record must leave the real width at 0.
TEST_F(Textures, DamagedCacheRecordIsRefused) {
  Start();
  TzTexture* a = fRender->CreateTexture(u"src#8C", MakeGraphic(16, 16, true, [](int, int) { return Byte4(1, 2, 3); }), false);
  TzMemoryStream record;
  a->SaveToCache(record);
  const std::vector<uint8_t> good = record.Bytes();
  auto tryLoad = [&](std::vector<uint8_t> aBytes) {
    TzMemoryStream s(std::move(aBytes));
    TzTexture* b = fRender->CreateTexture(u"dst", TzGraphic{}, true);
    const bool ok = b->LoadFromCache(s);
    const int realWidth = b->RealWidth();
    b->Release();
    return std::make_pair(ok, realWidth);
  };
  EXPECT_EQ(tryLoad(good), std::make_pair(true, 16));
  // Truncated in the header, in a level's fields, in a level's data.
  for (size_t cut : {size_t{10}, size_t{30}, good.size() - 1}) {
    EXPECT_EQ(tryLoad(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut))),
              std::make_pair(false, 0))
        << "cut at " << cut;
  }
  // A huge level size or an out-of-range kind.
  auto bad = good;
  bad[40] = 0x7F;  // high byte of level 0's data size
  EXPECT_FALSE(tryLoad(bad).first);
  bad = good;
  bad[17] = 9;
  EXPECT_FALSE(tryLoad(bad).first);
}

// The first renderer loads with the cache allowed and is then destroyed. The second start has no
// archive files, so the texture can only come from the cache. No "Loading texture" line is logged,
// no message appears, and level 0 pixels are identical.
TEST_F(Textures, TextureCacheServesTheNextStart) {
  auto s = Settings();
  s.AllowTextureCache = true;
  AddBmp(u"Pics:cached.bmp", 20, 12, true);
  std::vector<uint8_t> first;
  int realW = 0;
  {
    Start(s);
    TzTexture* t = fRender->LoadTexture(u"Pics:cached.bmp#8");
    EXPECT_TRUE(Logged(u"Loading texture: Pics:cached.bmp#8"));
    first = Pixels(t, 0);
    realW = t->RealWidth();
    fRender.reset();
  }
  fLog.clear();
  // The archive is gone: only the cache can give the texture now.
  fFiles.clear();
  Start(s);
  TzTexture* t = fRender->LoadTexture(u"Pics:cached.bmp#8");
  EXPECT_FALSE(Logged(u"Loading texture: Pics:cached.bmp#8"));
  EXPECT_TRUE(fMessages.empty());
  EXPECT_EQ(t->Width(), 20);
  EXPECT_EQ(t->RealWidth(), realW);
  EXPECT_EQ(t->Kind(), tkRGB_A8);
  EXPECT_EQ(Pixels(t, 0), first);
}

TEST_F(Textures, MissingFileShowsMessageAndLeavesTextureEmpty) {
  Start();
  TzTexture* t = fRender->LoadTexture(u"Pics:none.png#8");
  // The message names the file without its flag part.
  EXPECT_EQ(fMessages, std::vector<TzString>{u"File not found \"Pics:none.png\""});
  EXPECT_EQ(t->RealWidth(), 0);
  // Drawing it does no harm.
  fRender->SetTexture0(t);
  fRender->mTextureDrawRect.Color = Color(1, 1, 1);
  fRender->DrawTexturedRect();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Textures, DamagedPictureIsLoggedAndLeavesTextureEmpty) {
  Start();
  auto bytes = MakeBmp(MakeGraphic(8, 8, false, [](int, int) { return Byte4(1, 1, 1); }));
  // Cutting to 60 bytes leaves the 54-byte header intact but drops nearly all of the 8 rows x 24
  // bytes of pixel data.
  bytes.resize(60);
  AddFile(u"Pics:broken.bmp", bytes);
  TzTexture* t = fRender->LoadTexture(u"Pics:broken.bmp");
  EXPECT_EQ(t->RealWidth(), 0);
  EXPECT_TRUE(std::any_of(fLog.begin(), fLog.end(), [](const TzString& l) { return StartsText(u"Texture not decoded: ", l); }));
}

// Registry keys compare case-insensitively and include the flags, and each load adds one
// reference. The last Release removes the entry, clears it from unit 0 and turns GL_TEXTURE_2D
// off. The "#0" texture remains, so the count ends at 1.
TEST_F(Textures, RegistrySharesAndCountsByName) {
  Start();
  AddBmp(u"Pics:a.bmp", 4, 4, false);
  TzTexture* a = fRender->LoadTexture(u"Pics:a.bmp#8");
  TzTexture* b = fRender->LoadTexture(u"PICS:A.BMP#8");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount(), 2);
  // Other flags: another entry, decoded again from the same file.
  TzTexture* c = fRender->LoadTexture(u"Pics:a.bmp#0");
  EXPECT_NE(c, a);
  EXPECT_EQ(fRender->TextureCount(), 2u);
  EXPECT_EQ(std::count_if(fLog.begin(), fLog.end(), [](const TzString& l) { return StartsText(u"Loading texture: ", l); }), 2);

  fRender->SetTexture0(a);
  a->Release();
  EXPECT_EQ(fRender->FindTexture(u"pics:a.bmp#8"), a);
  EXPECT_EQ(fRender->Texture0(), a);
  a->Release();
  EXPECT_EQ(fRender->FindTexture(u"pics:a.bmp#8"), nullptr);
  // A freed texture is no longer bound.
  EXPECT_EQ(fRender->Texture0(), nullptr);
  GLboolean enabled = GL_TRUE;
  glActiveTexture(GL_TEXTURE0);
  glGetBooleanv(GL_TEXTURE_2D, &enabled);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(fRender->TextureCount(), 1u);
}

TEST_F(Textures, CreateTextureFromPictureBytes) {
  Start();
  TzMemoryStream bmp(MakeBmp(MakeGraphic(6, 3, true, [](int x, int) { return Byte4(x * 40, 0, 0, 200); })));
  // The extension argument names the picture format of the stream's bytes.
  TzTexture* t = fRender->CreateTexture(u"generated#C", bmp, u".bmp", false);
  EXPECT_EQ(t->Width(), 6);
  EXPECT_EQ(t->Height(), 3);
  EXPECT_EQ(t->Kind(), tkRGB_A8);
  // Byte 20 is the red of pixel (5, 0): 5 * 40 = 200.
  EXPECT_EQ(Pixels(t, 0)[4 * 5], 200);
  // Not a file the start scene could load again: not listed.
  EXPECT_TRUE(fRender->InitialCacheTextures().empty());
  TzMemoryStream junk(std::vector<uint8_t>{1, 2, 3});
  TzTexture* bad = fRender->CreateTexture(u"junk", junk, u".bmp", false);
  EXPECT_EQ(bad->RealWidth(), 0);
}

// A forced texture under a name already taken is a separate object, not registered, with its own
// reference count. Under a new name it is registered as usual.
TEST_F(Textures, ForcedDuplicateStaysOutsideTheRegistry) {
  Start();
  const TzGraphic g = MakeGraphic(2, 2, false, [](int, int) { return Byte4(5, 5, 5); });
  TzTexture* original = fRender->CreateTexture(u"text", g, false);
  TzTexture* same = fRender->CreateTexture(u"TEXT", g, false);
  EXPECT_EQ(same, original);
  EXPECT_EQ(original->RefCount(), 2);
  TzTexture* forced = fRender->CreateTexture(u"text", g, true);
  EXPECT_NE(forced, original);
  EXPECT_EQ(forced->RefCount(), 1);
  EXPECT_EQ(fRender->FindTexture(u"text"), original);
  // Freeing the duplicate leaves the original registered.
  forced->Release();
  EXPECT_EQ(fRender->FindTexture(u"text"), original);
  EXPECT_EQ(fRender->TextureCount(), 1u);
  // A forced texture of a new name is registered.
  TzTexture* fresh = fRender->CreateTexture(u"other", g, true);
  EXPECT_EQ(fRender->FindTexture(u"other"), fresh);
  fRender->ClearTextures();
  EXPECT_EQ(fRender->TextureCount(), 0u);
}

// The list file is read at start and written when the renderer is destroyed. Names match
// case-insensitively, so "UI:alpha.png" keeps the stored spelling "UI:Alpha.png" and "UI:BETA.bmp"
// adds nothing new. The file is written sorted, one name per CRLF line. The result is five names:
// the two from the file plus beta, beta#8 and the Cyrillic one.
TEST_F(Textures, TextureListIsSortedWithoutDuplicatesAcrossRuns) {
  {
    std::ofstream f(fMedia.Path() / "Textures.ctn", std::ios::binary);
    f << "UI:zeta.png\r\nUI:Alpha.png\r\n";
  }
  AddBmp(u"UI:beta.bmp", 2, 2, false);
  Start();
  fRender->LoadTexture(u"UI:beta.bmp");
  fRender->LoadTexture(u"UI:BETA.bmp");
  fRender->LoadTexture(u"UI:alpha.png");  // missing file: still listed once
  fRender->LoadTexture(u"UI:beta.bmp#8");
  fRender->LoadTexture(u"UI:\u0444\u043E\u043D.png");  // Cyrillic, kept as UTF-8
  EXPECT_EQ(fRender->InitialCacheTextures().size(), 5u);
  fRender.reset();
  EXPECT_EQ(ReadText("Textures.ctn"),
            "UI:Alpha.png\r\nUI:beta.bmp\r\nUI:beta.bmp#8\r\nUI:zeta.png\r\nUI:\xD1\x84\xD0\xBE\xD0\xBD.png\r\n");
  Start();
  EXPECT_EQ(fRender->InitialCacheTextures().size(), 5u);
  // After a restart, lookups still ignore case, including for the upper-case Cyrillic letters.
  EXPECT_EQ(fRender->InitialCacheTextures().count(u"UI:\u0424\u041E\u041D.png"), 1u);
  EXPECT_EQ(fRender->InitialCacheTextures().count(u"ui:ZETA.png"), 1u);
}

}  // namespace
