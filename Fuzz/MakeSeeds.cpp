// Writes small, real seed files for each fuzz target into OUTDIR/<target>/.
#include <png.h>

#include <unistd.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Core/zIniFile.h"
#include "Core/zLangUtils.h"
#include "Core/zStreams.h"
#include "Resources/zSFS.h"
#include "Resources/zTexCache.h"
#include "Sector/zgGameStatus.h"
#include "Tests/Resources/PictureFixtures.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Creates the whole directory chain first so any target subfolder works; trunc makes a rerun
// replace a seed of the same name instead of appending to it. An empty aBytes gives an empty file.
void Save(const fs::path& aDir, const std::string& aName, const Bytes& aBytes) {
  fs::create_directories(aDir);
  std::ofstream f(aDir / aName, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

// Pixels are interleaved row by row, aChannels bytes each, values wrapping mod 256 so neighbouring
// pixels and channels differ: pixel (1,0) channel 2 is 29 + 0 + 142 = 171. The size is
// width*height*channels, 60 bytes for 5x3x4.
Bytes Gradient(int aWidth, int aHeight, int aChannels) {
  Bytes b;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x)
      for (int c = 0; c < aChannels; ++c) b.push_back(static_cast<uint8_t>(x * 29 + y * 53 + c * 71));
  return b;
}

// Builds an SFS archive in memory: each member's text goes through its own memory stream into the
// writer, then Store writes the whole archive out. aCompress applies to every member alike; an
// empty member list gives the empty.sfs seed.
Bytes Archive(const std::vector<std::pair<TzString, std::string>>& aMembers, bool aCompress) {
  TzSFS_Writer w;
  for (const auto& [name, text] : aMembers) {
    TzMemoryStream m(Bytes(text.begin(), text.end()));
    w.AddFile(name, aCompress, false, m);
  }
  TzMemoryStream out;
  w.Store(out);
  return out.Bytes();
}

// Serialises the entries as back-to-back records: a 32-bit name length (name.size() characters),
// the name in UTF-16, a 32-bit data length, then the data, with nothing before or after. Empty
// data writes only its zero length.
Bytes CacheEntries(const std::vector<std::pair<TzString, Bytes>>& aEntries) {
  TzMemoryStream m;
  for (const auto& [name, data] : aEntries) {
    m.WriteI32(static_cast<int32_t>(name.size()));
    m.WriteUtf16(name);
    m.WriteI32(static_cast<int32_t>(data.size()));
    if (!data.empty()) m.WriteBuffer(data.data(), data.size());
  }
  return m.Bytes();
}

// A PNG of any colour type and depth through libpng's full writer: rows are packed as the
// format stores them (aRows: height rows of the stored bytes).
Bytes EncodePngRaw(int aWidth, int aHeight, int aColorType, int aDepth, bool aInterlaced, const std::vector<Bytes>& aRows,
                   const std::vector<png_color>& aPalette = {}, const Bytes& aTrns = {}) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the partly written bytes are dropped and an empty
  // vector returned, which Save turns into an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // The io pointer carries &out, so the non-capturing lambda appends every chunk libpng emits to
  // the result; no flush callback is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(aWidth), static_cast<png_uint_32>(aHeight), aDepth, aColorType,
               aInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!aPalette.empty()) png_set_PLTE(png, info, aPalette.data(), static_cast<int>(aPalette.size()));
  // For palette images tRNS holds one alpha per palette entry, in index order; for grey or RGB it
  // holds one colour key: aTrns[0] is the grey level and red, aTrns[1] and aTrns[2] green and
  // blue, missing ones zero.
  if (!aTrns.empty()) {
    if (aColorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, aTrns.data(), static_cast<int>(aTrns.size()), nullptr);
    } else {
      png_color_16 key{};
      key.gray = key.red = aTrns[0];
      key.green = aTrns.size() > 1 ? aTrns[1] : 0;
      key.blue = aTrns.size() > 2 ? aTrns[2] : 0;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  // png_set_rows takes non-const row pointers, hence the const_cast; aRows must outlive
  // png_write_png and hold aHeight rows of the packed width.
  std::vector<png_bytep> rows;
  for (const Bytes& r : aRows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_set_rows(png, info, rows.data());
  // With the identity transform libpng packs and swaps nothing, so each row must already be in the
  // stored layout for the given depth and colour type.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// aRowBytes bytes per row of a pattern.
std::vector<Bytes> Rows(int aHeight, size_t aRowBytes) {
  // Each byte is x*37 + y*91 mod 256 regardless of pixel width, so callers pass the packed row
  // size: 8 pixels at 4 bits is 4 bytes, 16 pixels at 1 bit is 2 bytes, 7 RGBA pixels at 16 bits
  // is 7*8 = 56 bytes.
  std::vector<Bytes> rows;
  for (int y = 0; y < aHeight; ++y) {
    Bytes r(aRowBytes);
    for (size_t x = 0; x < aRowBytes; ++x) r[x] = static_cast<uint8_t>(x * 37 + y * 91);
    rows.push_back(r);
  }
  return rows;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
Bytes FileBytes(const fs::path& aPath) {
  std::ifstream f(aPath, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// UTF-16 little-endian behind the FF FE byte-order mark; each code unit goes low byte first, so
// U+0401 becomes 01 04.
Bytes Utf16(const std::u16string& aText) {
  Bytes b = {0xFF, 0xFE};
  for (char16_t c : aText) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// The literal's bytes exactly, with no mark or conversion, for seeds in other encodings.
Bytes Raw(const std::string& aText) { return Bytes(aText.begin(), aText.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds OUTDIR\n";
    return 2;
  }
  const fs::path out(argv[1]);
  // The members mix a backslash path, upper- and lower-case names and an empty file; both archives
  // below use them, differing only in compression.
  const std::vector<std::pair<TzString, std::string>> members = {
      {u"Shoots\\noammo.wav", "RIFF....WAVEfmt "}, {u"b.txt", "bee bee bee bee"}, {u"A.txt", "alpha"}, {u"z", ""}};
  Save(out / "sfs", "raw.sfs", Archive(members, false));
  Save(out / "sfs", "zlib.sfs", Archive(members, true));
  Save(out / "sfs", "empty.sfs", Archive({}, false));

  const Bytes rgba = Gradient(5, 3, 4);
  Save(out / "bmp", "rgb24.bmp", restest::EncodeBmp(5, 3, 24, rgba));
  Save(out / "bmp", "rgba32_topdown.bmp", restest::EncodeBmp(5, 3, 32, rgba, true));
  Save(out / "bmp", "bitfields.bmp", restest::EncodeBmp(5, 3, 32, rgba, false, 3));

  Save(out / "png", "rgba.png", restest::EncodePng(8, 8, true, Gradient(8, 8, 4)));
  Save(out / "png", "rgb.png", restest::EncodePng(8, 8, false, Gradient(8, 8, 3)));

  // Every colour type and depth the decoder must convert to RGBA.
  std::vector<png_color> palette;
  // Red counts up, green down and blue by sevens (wrapping mod 256), so indices map to distinct
  // colours; palette16 keeps the first 16 for the 4-bit image, whose indices are 0 to 15.
  for (int i = 0; i < 256; ++i)
    palette.push_back({static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
  const std::vector<png_color> palette16(palette.begin(), palette.begin() + 16);
  // Only five alphas for sixteen entries: indices 5 to 15 get no tRNS entry, which PNG treats as
  // opaque.
  const Bytes alphas = {0, 64, 128, 255, 32};
  Save(out / "png", "palette4_trns.png",
       EncodePngRaw(8, 8, PNG_COLOR_TYPE_PALETTE, 4, false, Rows(8, 4), palette16, alphas));
  Save(out / "png", "palette8_interlaced.png", EncodePngRaw(9, 9, PNG_COLOR_TYPE_PALETTE, 8, true, Rows(9, 9), palette));
  Save(out / "png", "grey1.png", EncodePngRaw(16, 4, PNG_COLOR_TYPE_GRAY, 1, false, Rows(4, 2)));
  // Grey 37 is the transparent key; Rows gives exactly that value at pixel 1 of row 0.
  Save(out / "png", "grey8_trns.png", EncodePngRaw(8, 8, PNG_COLOR_TYPE_GRAY, 8, false, Rows(8, 8), {}, {37}));
  // 16-bit samples take two bytes each: 4 grey pixels make 8 row bytes, grey-alpha 5*2*2 = 20, RGB
  // 4*3*2 = 24.
  Save(out / "png", "grey16.png", EncodePngRaw(4, 4, PNG_COLOR_TYPE_GRAY, 16, false, Rows(4, 8)));
  Save(out / "png", "grey_alpha8.png", EncodePngRaw(6, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, Rows(6, 12)));
  Save(out / "png", "grey_alpha16_interlaced.png",
       EncodePngRaw(5, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, Rows(5, 20)));
  Save(out / "png", "rgb16_trns.png", EncodePngRaw(4, 4, PNG_COLOR_TYPE_RGB, 16, false, Rows(4, 24), {}, {1, 2, 3}));
  Save(out / "png", "rgba16_interlaced.png", EncodePngRaw(7, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, Rows(7, 56)));

  Save(out / "jpg", "baseline.jpg", restest::EncodeJpeg(16, 16, Gradient(16, 16, 3), 75));
  Save(out / "jpg", "progressive.jpg", restest::EncodeJpeg(16, 16, Gradient(16, 16, 3), 75, true));
  Save(out / "jpg", "grey.jpg", restest::EncodeJpeg(16, 8, Gradient(16, 8, 1), 75, false, JCS_GRAYSCALE));
  Save(out / "jpg", "grey_progressive.jpg", restest::EncodeJpeg(9, 9, Gradient(9, 9, 1), 60, true, JCS_GRAYSCALE));
  // CMYK, as print tools write them.
  Save(out / "jpg", "cmyk.jpg", restest::EncodeJpeg(8, 8, Gradient(8, 8, 4), 80, false, JCS_CMYK));
  Save(out / "jpg", "cmyk_progressive.jpg", restest::EncodeJpeg(8, 8, Gradient(8, 8, 4), 80, true, JCS_CMYK));

  // Three entries: a 4-byte payload, 24 bytes of 7, and a name that differs from the first only in
  // letter case.
  Save(out / "texcache", "entries.bin",
       CacheEntries({{u"UI:a.png", {1, 2, 3, 4}}, {u"0001:BK1.png#L", Bytes(24, 7)}, {u"ui:A.PNG", {9}}}));
  Save(out / "texcache", "empty.bin", {});

  // Text files as the engine writes them, and as players and translators edit them.
  const fs::path scratch = fs::temp_directory_path() / ("vorlan_seeds_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  {
    TzIniFile ini(FromUtf8((scratch / "zSettings.ini").string()));
    ini.WriteString(u"Render", u"Width", u"1024");
    ini.WriteString(u"System", u"Language", u"Russian");
    ini.WriteString(u"Player", u"Name", u"Ёжик");
    // Read back while ini is still in scope, so the seed holds what the writes have put on disk by
    // then.
    Save(out / "ini", "written.ini", FileBytes(scratch / "zSettings.ini"));
  }
  // Hand-written INI: a comment, values in two encodings, spaces around section, key and value, an
  // empty key, and a section and key repeated in other letter case.
  Save(out / "ini", "mixed.ini", Raw("; comment\n[Player]\nName=\xD0\x81\xD0\xB6\nTown=\xCC\xE8\xF0\n\n[ a ]\n k = v \n=empty key\n[a]\nK=dup\n"));
  Save(out / "ini", "utf16.ini", Utf16(u"[Render]\r\nWidth=800\r\n[Игрок]\r\nИмя=Ёжик\r\n"));
  {
    TzLanguage table;
    for (const TzString& text : {u"New game", u"Load game", u"Line one\r\nline two", u"Выход"}) table.Translate(text);
    table.SaveToFile(FromUtf8((scratch / "English.lng").string()));
    Save(out / "lang", "written.lng", FileBytes(scratch / "English.lng"));
  }
  // A 32-character key with a value, a line with no equals sign, and a lone equals sign.
  Save(out / "lang", "cp1251.lng", Raw("0123456789ABCDEF0123456789ABCDEF=\xC2\xFB\xF5\xEE\xE4\xB6\xA7\nno equals\n=\n"));
  Save(out / "lang", "utf16.lng", Utf16(u"00000000000000000000000000000000=x\r\nKEY=Ёж\u00B6\u00A7\r\n"));
  {
    TzTextureNames names = {u"UI:Skin\\button.png", u"0001:BK1.png#L", u"Sprites:Hero\\run_01.png", u"ui:Ёж.jpg"};
    SaveTextureList(FromUtf8((scratch / "Textures.ctn").string()), names);
    Save(out / "texlist", "written.ctn", FileBytes(scratch / "Textures.ctn"));
  }
  // Mixed CR LF and LF endings, a blank line, a non-UTF-8 byte and two names that differ only in
  // case.
  Save(out / "texlist", "cp1251.ctn", Raw("UI:a.png\r\nUI:\xC0.png\nui:A.PNG\n\n"));
  {
    // Saves as the game writes them: a new game's, and one from deep in the story.
    TzIniFile settings(FromUtf8((scratch / "zSettings.ini").string()));
    TzgGameStatus status(FromUtf8(scratch.string() + "/"), settings);
    // new.sav is the reset state; the fields changed afterwards belong to the same object, so
    // story.sav starts from it.
    status.Reset();
    status.Save(u"new");
    Save(out / "save", "new.sav", FileBytes(scratch / "new.sav"));
    status.mHeroHealth = 23.75f;
    status.mHeroMaxHealth = 80;
    status.mHeroDamages = {0.7L, 1, 0.5L, 0, 0.001L, 0, 0, 0.25L, 0, 0.999L};
    status.mHeroAttributes = u"0002-TransformatorDisabled\r\n0004-Ёж\r\n";
    status.mItems_Slots = {{u"TzII_Knife_01", 1, 1}, {u"TzII_Pistol", 0.5f, 1}};
    status.mItems_Main = {{u"TzII_Ammo", 1, 12}};
    status.mItems_Influence = {{u"TzII_Radiation", 0.3f, 1}};
    status.Save(u"story");
    Save(out / "save", "story.sav", FileBytes(scratch / "story.sav"));
  }
  // The error_code overload keeps a failed cleanup from throwing; the seeds are already written.
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
