/*
 * Implements the renderer-independent half of the renderer: a case-insensitive name registry of
 * textures, shader source loading with its line preprocessor, and the setup and teardown of the
 * window loop. Textures are made through fTextureClass and filled from the texture cache or from
 * an archive through the context's LoadFile. The subclass uploads them, and they unregister
 * through TextureDestroyed when freed. Run loads shaders and effects, applies the gamma ramp and
 * wraps the window's render callback so FinishFrame ends every frame. The destructor sets
 * fDestroying first, so textures freed during teardown clear their slots without virtual calls; it
 * then writes back every name LoadTexture was asked for.
 */
#include "zRender.h"

#include <algorithm>

#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Core/zUtils.h"
#include "Core/zWindow.h"
#include "Core/zDisplay.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"
#include "Resources/zTexCache.h"
#include "Resources/zTexData.h"

// Only the first renderer constructed becomes gRender, and only that renderer clears it.
TzRender* gRender = nullptr;

namespace {

// The text after the last "#" holds the flags and is not part of the file name.
TzString FileNameOfTextureName(const TzString& aName) {
  // Only the last "#" counts: "a#b#C" gives "a#b".
  const size_t p = aName.rfind(u'#');
  return p == TzString::npos ? aName : aName.substr(0, p);
}

}  // namespace

// Example: "Tex#sc" with aFlags "C" keeps "sc", drops 'c' because its upper case is in aFlags, and
// returns "Tex#sC". A name without "#" becomes name + "#" + aFlags. Only ASCII lower-case letters
// are folded; aFlags is matched as given.
TzString WithTextureFlags(const TzString& aName, const TzString& aFlags) {
  const size_t p = aName.rfind(u'#');
  TzString flags = p == TzString::npos ? TzString() : aName.substr(p + 1);
  std::erase_if(flags, [&](char16_t c) {
    const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    return aFlags.find(upper) != TzString::npos;
  });
  return FileNameOfTextureName(aName) + u"#" + flags + aFlags;
}

// ---------------------------------------------------------------------------------------------
// TzTexture

TzTexture::TzTexture(TzRender* aRender, const TzString& aFileName) : fRender(aRender), fFileName(aFileName) {
  // The size setting is read once, when the texture object is made.
  fTexSize = aRender->mSettings.TextureSize;
}

TzTexture::~TzTexture() { Detach(); }

// Nulling fRender makes every later call a no-op, so this can be reached from more than one
// destructor.
void TzTexture::Detach() {
  if (fRender) fRender->TextureDestroyed(this);
  fRender = nullptr;
}

void TzTexture::Release() {
  // Deleting runs the destructor, which takes the texture out of the registry and the texture
  // units.
  if (--fRefCount <= 0) delete this;
}

void TzTexture::Prepare() {
  // The cache is consulted only when the setting allows it and a cache object exists; its data
  // stream is read from position 0.
  TzTextureCache* cache = fRender->mSettings.AllowTextureCache ? fRender->TextureCache() : nullptr;
  if (cache && cache->GetTexture(fFileName)) {
    cache->Data().SetPosition(0);
    if (LoadFromCache(cache->Data())) return;
    // A record that does not read back is a miss: decode from the archives again.
    LogAdd(u"Texture cache entry unreadable: " + fFileName);
  }
  // The archive is searched without the flags, while the cache and the log use the full name, so
  // "a.png#C" and "a.png" are cached apart but read the same file.
  const TzString fileName = FileNameOfTextureName(fFileName);
  TzStream* stream = fRender->Context().LoadFile ? fRender->Context().LoadFile(fileName) : nullptr;
  // A missing file leaves the texture empty and stores nothing in the cache.
  if (!stream) {
    zpShowMessageBox(u"File not found \"" + fileName + u"\"");
    return;
  }
  LogAdd(u"Loading texture: " + fFileName);
  // The renderer's single TzTextureData holds one picture at a time; Clear runs whether or not
  // decoding succeeded.
  TzTextureData& data = fRender->TextureData();
  bool decoded = false;
  try {
    stream->SetPosition(0);
    decoded = data.Load(*stream, UpperFileExt(fileName));
  } catch (const std::exception& e) {
    // A damaged picture leaves the texture empty rather than ending the game.
    LogAdd(u"Texture not decoded: " + fFileName + u": " + FromUtf8(e.what()));
  }
  if (decoded) Upload(data);
  data.Clear();
  // Only an upload that left a positive fRealWidth is written to the cache, so an empty texture is
  // never stored.
  if (decoded && cache && fRealWidth > 0) {
    SaveToCache(cache->Data());
    cache->StoreTexture(fFileName);
  }
}

// Pictures given here bypass the cache in both directions.
void TzTexture::PrepareFromBitmap(TzStream& aGraphic, const TzString& aFileExt) {
  TzTextureData& data = fRender->TextureData();
  bool decoded = false;
  try {
    aGraphic.SetPosition(0);
    decoded = data.Load(aGraphic, UpperCase(aFileExt));
  } catch (const std::exception& e) {
    LogAdd(u"Texture not decoded: " + fFileName + u": " + FromUtf8(e.what()));
  }
  if (decoded) Upload(data);
  data.Clear();
}

void TzTexture::PrepareFromBitmap(const TzGraphic& aGraphic) {
  TzTextureData& data = fRender->TextureData();
  if (data.LoadGraphic(aGraphic)) Upload(data);
  data.Clear();
}

// ---------------------------------------------------------------------------------------------
// TzShader

void TzShader::Load(const TzString& aName) {
  LogAdd(u"Load shader: " + aName);
  AttachVertexShader(LoadSource(aName + u".vs"), aName);
  AttachFragmentShader(LoadSource(aName + u".fs"), aName);
  Link(aName);
}

TzString TzShader::LoadSource(const TzString& aFileName) {
  TzString text;
  if (zpIsPlainFileName(aFileName)) {
    const TzString dir = fRender->MediaDir() + u"Shaders/";
    const TzString path = zpResolveCaseInsensitive(dir, aFileName);
    if (zpFileExists(path)) text = LoadFileToString(path);
  }
  if (text.empty() && fRender->Context().LoadFile) {
    if (TzStream* s = fRender->Context().LoadFile(u"Shaders:" + aFileName)) {
      s->SetPosition(0);
      text = StreamToString(*s);
    }
  }
  return Preprocess(text);
}

// A line "#c name#rest" is conditional. With c '+' or '=', it becomes rest when
// CheckCondition(name) is true and is dropped otherwise; '!' and '-' invert that; any other c
// keeps rest unconditionally. Example: "#+SHADOWS#float s;" becomes "float s;" when "SHADOWS"
// checks true. Lines without a leading "#", without a second "#", or with an empty condition stay
// as they are.
TzString TzShader::Preprocess(const TzString& aText) {
  std::vector<TzString> lines = SplitLines(aText);
  std::vector<bool> keep(lines.size(), true);
  for (size_t i = lines.size(); i-- > 0;) {
    TzString& line = lines[i];
    if (line.empty() || line[0] != u'#') continue;
    const size_t second = line.find(u'#', 1);
    if (second == TzString::npos) continue;
    const TzString cond = line.substr(1, second - 1);
    if (cond.empty()) continue;
    const TzString rest = line.substr(second + 1);
    const char16_t c = cond[0];
    if (c == u'+' || c == u'=') {
      if (CheckCondition(cond.substr(1)))
        line = rest;
      else
        keep[i] = false;
    } else if (c == u'!' || c == u'-') {
      if (CheckCondition(cond.substr(1)))
        keep[i] = false;
      else
        line = rest;
    } else {
      line = rest;
    }
  }
  // Kept lines are joined with CRLF and have no trailing separator.
  TzString result;
  bool first = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!keep[i]) continue;
    if (!first) result += u"\r\n";
    result += lines[i];
    first = false;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TzEffects

TzEffects::TzEffects(TzRender* aRender) : fRender(aRender) {
  // Low quality updates every 0.04, medium every 0.02, and any other quality every 0.01.
  switch (aRender->mSettings.EffectsQuality) {
    case eqLow: mSettings.UpdatesInterval = 0.04f; break;
    case eqMedium: mSettings.UpdatesInterval = 0.02f; break;
    default: mSettings.UpdatesInterval = 0.01f; break;
  }
}

// ---------------------------------------------------------------------------------------------
// TzRender

const TzString& ShaderTypeName(TzShaderType aType) {
  // The first two names are empty because stNone and stDefault load no program. A type out of
  // range also maps to entry 0, the empty name.
  static const TzString kNames[kShaderTypeCount] = {
      u"", u"", u"PostEffects", u"DownSample", u"Blur_1", u"Blur_2", u"Color", u"Texture", u"Shadow",
      u"ReflecTex", u"ReflecTexEx", u"DispNoise", u"Disp", u"DispA", u"TexAndDisp", u"TexAndDispA",
      u"EntityLight", u"EntityLightA"};
  return kNames[aType < kShaderTypeCount ? aType : 0];
}

TzRender::TzRender(const TzRenderContext& aContext) : fContext(aContext) {
  // This set collects every name LoadTexture is asked for and is written back to the same file by
  // the destructor.
  fInitialCacheTextures = LoadTextureList(fContext.MediaDir + kTextureListName);
  mSettings = fContext.Settings;
  fTextureData = std::make_unique<TzTextureData>();
  if (mSettings.AllowTextureCache) fTextureCache = std::make_unique<TzTextureCache>(mSettings, fContext.MediaDir);
  if (!gRender) gRender = this;
}

TzRender::~TzRender() {
  // Set before anything is freed, so TextureDestroyed clears the slots directly instead of calling
  // the virtual setters while the derived part is already gone.
  fDestroying = true;
  fEffects.reset();
  for (auto& s : fShaders) s.reset();
  fShader = nullptr;
  ClearTextures();
  fWindow.reset();
  fTextureCache.reset();
  fTextureData.reset();
  // Saving is guarded because an exception leaving a destructor would end the program.
  try {
    SaveInitialCacheTextures();
  } catch (const std::exception& e) {
    LogAdd(u"Texture list not saved: " + FromUtf8(e.what()));
  }
  if (gRender == this) gRender = nullptr;
}

void TzRender::SaveInitialCacheTextures() const {
  SaveTextureList(fContext.MediaDir + kTextureListName, fInitialCacheTextures);
}

void TzRender::TextureDestroyed(TzTexture* aTexture) {
  // A forced duplicate carries the name of a registered texture: only the very object leaves.
  auto it = fTextures.find(aTexture->FileName());
  // The pointer is compared because a forced duplicate is not registered; freeing it must not drop
  // the registered texture of the same name.
  if (it != fTextures.end() && it->second == aTexture) fTextures.erase(it);
  if (fTexture0 == aTexture) {
    if (fDestroying)
      fTexture0 = nullptr;
    else
      SetTexture0(nullptr);
  }
  if (fTexture1 == aTexture) {
    if (fDestroying)
      fTexture1 = nullptr;
    else
      SetTexture1(nullptr);
  }
}

TzTexture* TzRender::FindTexture(const TzString& aName) const {
  auto it = fTextures.find(aName);
  return it == fTextures.end() ? nullptr : it->second;
}

TzTexture* TzRender::LoadTexture(const TzString& aFileName) {
  // The name is recorded even when the texture is already loaded.
  fInitialCacheTextures.insert(aFileName);
  if (TzTexture* t = FindTexture(aFileName)) {
    t->AddRef();
    return t;
  }
  if (!fTextureClass) throw EzError(u"No texture class for " + aFileName);
  TzTexture* t = fTextureClass(this, aFileName);
  // The texture is registered before Prepare, so one that stays empty is still returned, with
  // another reference, by later loads of that name.
  fTextures.emplace(aFileName, t);
  t->Prepare();
  return t;
}

TzTexture* TzRender::CreateTexture(const TzString& aTextureName, TzStream& aGraphic, const TzString& aFileExt,
                                   bool aForceNew) {
  if (!aForceNew) {
    if (TzTexture* t = FindTexture(aTextureName)) {
      t->AddRef();
      return t;
    }
  }
  if (!fTextureClass) throw EzError(u"No texture class for " + aTextureName);
  TzTexture* t = fTextureClass(this, aTextureName);
  // With aForceNew and a taken name, the new object stays unregistered and the registry keeps the
  // first one.
  if (!FindTexture(aTextureName)) fTextures.emplace(aTextureName, t);
  t->PrepareFromBitmap(aGraphic, aFileExt);
  return t;
}

TzTexture* TzRender::CreateTexture(const TzString& aTextureName, const TzGraphic& aGraphic, bool aForceNew) {
  if (!aForceNew) {
    if (TzTexture* t = FindTexture(aTextureName)) {
      t->AddRef();
      return t;
    }
  }
  if (!fTextureClass) throw EzError(u"No texture class for " + aTextureName);
  TzTexture* t = fTextureClass(this, aTextureName);
  if (!FindTexture(aTextureName)) fTextures.emplace(aTextureName, t);
  t->PrepareFromBitmap(aGraphic);
  return t;
}

void TzRender::ClearTextures() {
  while (!fTextures.empty()) {
    // The entry is erased before delete, so the texture's own TextureDestroyed finds nothing to
    // erase. Every texture is deleted whatever its reference count.
    auto last = std::prev(fTextures.end());
    TzTexture* t = last->second;
    fTextures.erase(last);
    delete t;
  }
}

void TzRender::Setup(TzTexture* aTexture0, TzTexture* aTexture1, TzBlendMode aBlending, TzShaderType aShaderType) {
  SetTexture1(aTexture1);
  SetTexture0(aTexture0);
  SetBlending(aBlending);
  SetShaderType(aShaderType);
}

// Frames are counted row by row over a grid of whole frames. Example: a 256 x 128 texture with 64
// x 64 frames has 4 x 2 = 8 frames; frame 5 is column 1, row 1, so with border 2 the rectangle is
// left 66, top 66, right 126, bottom 126. A frame number of 8 or more, or a texture smaller than
// one frame (zero columns), yields the default rectangle.
TzRect4f_ TzRender::GetTexturedRectFrame(uint16_t aFrame, uint16_t aFrameWidth, uint16_t aFrameHeight,
                                         uint16_t aFrameOffsetBorder) const {
  TzRect4f_ r;
  if (!fTexture0 || aFrameWidth == 0 || aFrameHeight == 0) return r;
  const int32_t columns = fTexture0->Width() / aFrameWidth;
  const int32_t rows = fTexture0->Height() / aFrameHeight;
  if (aFrame >= columns * rows) return r;
  const int32_t column = aFrame % columns;
  const int32_t row = aFrame / columns;
  r.fLeft = static_cast<float>(aFrameWidth * column + aFrameOffsetBorder);
  r.fTop = static_cast<float>(aFrameHeight * row + aFrameOffsetBorder);
  r.SetRight(static_cast<float>(aFrameWidth * (column + 1) - aFrameOffsetBorder));
  r.SetBottom(static_cast<float>(aFrameHeight * (row + 1) - aFrameOffsetBorder));
  return r;
}

void TzRender::DrawTexturedRectFrame() {
  if (!fTexture0) return;
  const auto& f = mTextureDrawRectFrame;
  mTextureDrawRect.Src =
      GetTexturedRectFrame(static_cast<uint16_t>(f.Frame), static_cast<uint16_t>(f.FrameWidth),
                           static_cast<uint16_t>(f.FrameHeight), static_cast<uint16_t>(f.FrameOffsetBorder));
  mTextureDrawRect.TextureRepeat = false;
  // A frame outside the sheet's grid (or a border that eats the frame) has nothing to show.
  if (!(mTextureDrawRect.Src.fWidth > 0 && mTextureDrawRect.Src.fHeight > 0)) return;
  DrawTexturedRect();
}

void TzRender::LoadShaders() {
  for (int i = 0; i < kShaderTypeCount; ++i) {
    const auto type = static_cast<TzShaderType>(i);
    // stNone and stDefault get no object, and without a shader class every slot stays empty.
    if (type == stNone || type == stDefault || !fShaderClass) continue;
    fShaders[i] = fShaderClass(this);
    if (fShaders[i]) fShaders[i]->Load(ShaderTypeName(type));
  }
}

void TzRender::FreeShaders() {
  // No program stays current once the shader objects are gone.
  SetShaderType(stNone);
  fShader = nullptr;
  for (auto& s : fShaders) s.reset();
}

void TzRender::LoadShadersAndEffects() {
  LoadShaders();
  if (fEffects) fEffects->Init();
}

void TzRender::Run() {
  LoadShadersAndEffects();
  UpdateGCB();
  if (fWindow) {
    // Every frame's draws reach the driver before the window presents it.
    const TzCallbackObj frame = fWindow->OnRender();
    fWindow->SetOnRender([this, frame] {
      if (frame) frame();
      FinishFrame();
    });
    fWindow->Run();
  }
  // Runs once the window loop has returned.
  FreeShaders();
}

void TzRender::Close() {
  if (fWindow) fWindow->Close();
}

void TzRender::UpdateGCB() {
  if (fContext.Display) fContext.Display->SetupGCB(mSettings.Gamma, mSettings.Contrast, mSettings.Brightness);
}

// Before a window exists, the size comes from the settings.
int32_t TzRender::Width() const { return fWindow ? fWindow->ClientWidth() : mSettings.Width; }
int32_t TzRender::Height() const { return fWindow ? fWindow->ClientHeight() : mSettings.Height; }
