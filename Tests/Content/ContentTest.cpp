// The built media: every name the game asks for resolves, pictures and sounds are sound,
// rebuilding gives the same bytes, and mediabuild's recipe rules hold.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <mpg123.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zStrings.h"
#include "Resources/zSFS.h"
#include "VorlanPaths.h"

namespace fs = std::filesystem;

namespace {

// The built archives are read from Media under the binary folder, as Name.sfs files. Every
// TzSFSLoader below is given that same folder.
const fs::path kSourceDir = VORLAN_SOURCE_DIR;
const fs::path kBinDir = VORLAN_BIN_DIR;
const fs::path kMediaDir = kBinDir / "Media";

// Reads the whole file as bytes. A missing or unreadable file gives an empty vector, so byte
// comparisons report a mismatch rather than an error.
std::vector<uint8_t> ReadBytes(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small picture file of the given libpng format (grey, RGB, RGBA, 16-bit with the linear flag).
void WritePng(const fs::path& aPath, int aWidth, int aHeight, uint32_t aFormat) {
  // Creates the parent folder so callers can name files in folders that do not exist yet.
  fs::create_directories(aPath.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<uint32_t>(aWidth);
  image.height = static_cast<uint32_t>(aHeight);
  image.format = aFormat;
  // PNG_IMAGE_SIZE sizes the buffer from the format, so the 16-bit linear formats get two bytes a
  // channel.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // The bytes only need to vary. i * 37 wraps at 256, giving 0, 37, 74, ..., 222, then 3.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
  // A fatal assertion in a void helper leaves only this helper. The calling test goes on and fails
  // later where it needs the file.
  ASSERT_TRUE(png_image_write_to_file(&image, aPath.string().c_str(), 0, pixels.data(), 0, nullptr)) << aPath;
}

void WriteText(const fs::path& aPath, const std::string& aText) {
  fs::create_directories(aPath.parent_path());
  std::ofstream out(aPath, std::ios::binary);
  out << aText;
}

std::string Lower(std::string s) {
  // The cast through unsigned char keeps tolower away from negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One manifest line: the name without its flags, and what the picture must be.
struct ManifestEntry {
  std::string Name;
  int Width = 0, Height = 0;          // size=WxH
  int CellWidth = 0, CellHeight = 0;  // cell=WxH
  int Frames = 0;                     // frames=N: the least number of cells
};

// Parses "WxH". "64x32" gives 64 and 32 and true. "64" has no x and gives false. "0x5" or "ax5"
// fails because atoi yields 0. The outputs are written even when it fails.
bool ParseSize(const std::string& aText, int& aWidth, int& aHeight) {
  const size_t x = aText.find('x');
  if (x == std::string::npos) return false;
  aWidth = std::atoi(aText.substr(0, x).c_str());
  aHeight = std::atoi(aText.substr(x + 1).c_str());
  return aWidth > 0 && aHeight > 0;
}

// A missing manifest yields no entries. The resolve test turns that into a failure through its
// empty check.
std::vector<ManifestEntry> ManifestEntries() {
  std::ifstream in(kSourceDir / "Content" / "manifest.txt");
  std::vector<ManifestEntry> out;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string name, attr;
    words >> name;
    ManifestEntry e;
    // Flags after the last '#' are cut from the name: "Misc:a.png#x" becomes "Misc:a.png".
    const size_t hash = name.rfind('#');
    e.Name = hash == std::string::npos ? name : name.substr(0, hash);
    while (words >> attr) {
      const size_t eq = attr.find('=');
      // A word without '=' becomes a key with an empty value, so it fails as an unknown or bad
      // attribute.
      const std::string key = attr.substr(0, eq), value = eq == std::string::npos ? "" : attr.substr(eq + 1);
      bool ok = true;
      // A bad attribute fails the running test without stopping it. The entry is still kept with
      // the fields that parsed, and frames=0 or less counts as bad.
      if (key == "size") ok = ParseSize(value, e.Width, e.Height);
      else if (key == "cell") ok = ParseSize(value, e.CellWidth, e.CellHeight);
      else if (key == "frames") ok = (e.Frames = std::atoi(value.c_str())) > 0;
      else ok = false;
      EXPECT_TRUE(ok) << "manifest: bad attribute " << attr << " in " << line;
    }
    out.push_back(e);
  }
  return out;
}

// Names of the manifest with their flags removed.
std::vector<std::string> ManifestNames() {
  std::vector<std::string> names;
  for (const ManifestEntry& e : ManifestEntries()) names.push_back(e.Name);
  return names;
}

// Every member of an archive, as stored (decompressed).
std::map<std::string, std::vector<uint8_t>> ArchiveMembers(const std::string& aArchive) {
  std::map<std::string, std::vector<uint8_t>> out;
  TzSFSLoader loader(FromUtf8(kMediaDir.string()));
  TzSFSLoader_Item* item = loader.LoadSFS(FromUtf8(aArchive));
  if (!item) return out;
  std::vector<TzString> names;
  // An empty prefix lists every member of the archive.
  item->SFSReader()->EnumFiles(u"", names);
  for (const TzString& n : names) {
    // Each member is loaded by its "archive:member" path, the same form the manifest uses.
    TzMemoryStream* data = loader.LoadFile(FromUtf8(aArchive) + u":" + n);
    if (data) out[ToUtf8(n)] = data->Bytes();
  }
  return out;
}

// The extension runs from the last dot, lowercased and with its dot: "Snd\\A.WAV" gives ".wav",
// and a name without a dot gives "".
std::string Extension(const std::string& aName) {
  const size_t dot = aName.rfind('.');
  return dot == std::string::npos ? "" : Lower(aName.substr(dot));
}

// ---- pictures ----

struct Picture {
  int Width = 0, Height = 0;
  bool HasAlpha = false;
  std::vector<uint8_t> Rgba;  // 4 per pixel
  const uint8_t* At(int x, int y) const { return &Rgba[(static_cast<size_t>(y) * Width + x) * 4]; }
};

// Mgr must stay the first member: the error pointer libjpeg passes back is cast to the whole
// struct to reach Jump.
struct JpegErr {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
};

// Picks the decoder by signature: the 8-byte PNG signature, else the JPEG start bytes FF D8.
// Anything else, or any decoding error, gives false.
bool DecodePicture(const std::vector<uint8_t>& aBytes, Picture& aPic) {
  if (aBytes.size() > 8 && png_sig_cmp(aBytes.data(), 0, 8) == 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, aBytes.data(), aBytes.size())) return false;
    // HasAlpha is read from the stored format before the format is overwritten below.
    aPic.HasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asking for RGBA makes libpng convert grey, palette and 16-bit pictures to 8-bit RGBA when
    // reading finishes.
    image.format = PNG_FORMAT_RGBA;
    aPic.Width = static_cast<int>(image.width);
    aPic.Height = static_cast<int>(image.height);
    aPic.Rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, aPic.Rgba.data(), 0, nullptr) != 0;
  }
  if (aBytes.size() > 3 && aBytes[0] == 0xFF && aBytes[1] == 0xD8) {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    cinfo.err = jpeg_std_error(&err.Mgr);
    // Errors jump back to the setjmp below, so a corrupt JPEG returns false instead of reaching
    // the library's default handler, which ends the process.
    err.Mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegErr*>(c->err)->Jump, 1); };
    // Set before jpeg_create_decompress, so an error from any later call lands here and the
    // decoder is destroyed.
    if (setjmp(err.Jump)) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, aBytes.data(), static_cast<unsigned long>(aBytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Forcing RGB output makes greyscale JPEGs also give three bytes a pixel, matching the row
    // buffer of Width * 3.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    aPic.Width = static_cast<int>(cinfo.output_width);
    aPic.Height = static_cast<int>(cinfo.output_height);
    aPic.HasAlpha = false;
    // Alpha is filled with 255 up front; the loop below copies only the three colour bytes of each
    // pixel.
    aPic.Rgba.assign(static_cast<size_t>(aPic.Width) * aPic.Height * 4, 255);
    std::vector<uint8_t> row(static_cast<size_t>(aPic.Width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
      // y is taken before jpeg_read_scanlines advances output_scanline.
      const int y = static_cast<int>(cinfo.output_scanline);
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&cinfo, rows, 1);
      for (int x = 0; x < aPic.Width; ++x)
        for (int c = 0; c < 3; ++c) aPic.Rgba[(static_cast<size_t>(y) * aPic.Width + x) * 4 + c] = row[x * 3 + c];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  return false;
}

// A missing member adds a failure and returns an empty Picture with Width 0, and a picture that
// does not decode fails an expectation. Callers test Width == 0 to skip a picture without
// reporting it twice.
Picture MemberPicture(const std::string& aArchive, const std::string& aMember) {
  TzSFSLoader loader(FromUtf8(kMediaDir.string()));
  TzMemoryStream* data = loader.LoadFile(FromUtf8(aArchive + ":" + aMember));
  Picture pic;
  if (data) EXPECT_TRUE(DecodePicture(data->Bytes(), pic)) << aMember;
  else ADD_FAILURE() << "missing " << aArchive << ":" << aMember;
  return pic;
}

double MeanLuminance(const Picture& aPic) {
  double sum = 0;
  for (int y = 0; y < aPic.Height; ++y)
    for (int x = 0; x < aPic.Width; ++x) {
      const uint8_t* p = aPic.At(x, y);
      sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    }
  return sum / (static_cast<double>(aPic.Width) * aPic.Height);
}

// ---- sounds ----

struct Sound {
  int Rate = 0, Channels = 0, Bits = 0;
  std::vector<int16_t> Samples;  // interleaved
  double Seconds() const { return Channels ? static_cast<double>(Samples.size()) / Channels / Rate : 0.0; }
};

// Both read little-endian. The top byte is widened to uint32_t first, so a byte of 128 or more
// shifted by 24 stays unsigned.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks after the 12-byte RIFF/WAVE header. It keeps the format from "fmt " and
// returns on the first 16-bit "data" chunk that follows it.
bool DecodeWav(const std::vector<uint8_t>& aBytes, Sound& aSound) {
  if (aBytes.size() < 12 || std::string(aBytes.begin(), aBytes.begin() + 4) != "RIFF" ||
      std::string(aBytes.begin() + 8, aBytes.begin() + 12) != "WAVE")
    return false;
  size_t pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= aBytes.size()) {
    const std::string id(aBytes.begin() + pos, aBytes.begin() + pos + 4);
    const uint32_t size = Le32(&aBytes[pos + 4]);
    // A chunk that claims more bytes than remain fails the whole file.
    if (pos + 8 + size > aBytes.size()) return false;
    const uint8_t* body = &aBytes[pos + 8];
    if (id == "fmt " && size >= 16) {
      // Format tag 1 is integer PCM; any other tag fails.
      if (Le16(body) != 1) return false;  // PCM only
      aSound.Channels = Le16(body + 2);
      aSound.Rate = static_cast<int>(Le32(body + 4));
      // Bits per sample sit at offset 14 of the fmt body, after the block-align field.
      aSound.Bits = Le16(body + 14);
      haveFormat = true;
    } else if (id == "data" && haveFormat && aSound.Bits == 16) {
      // An odd trailing byte is dropped by the halving.
      aSound.Samples.resize(size / 2);
      for (size_t i = 0; i < aSound.Samples.size(); ++i) aSound.Samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
      return true;
    }
    // RIFF chunks are padded to an even length, so an odd size skips one more byte.
    pos += 8 + size + (size & 1);
  }
  return false;
}

bool DecodeMp3(const std::vector<uint8_t>& aBytes, Sound& aSound) {
  // The static runs mpg123_init once, on the first call, for the whole process.
  static const int kInit = mpg123_init();
  (void)kInit;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return false;
  // Gapless decoding leaves out encoder delay and padding, which the rain loop test below depends
  // on. Quiet keeps the library's messages out of the log.
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // Only signed 16-bit output at these three rates, mono or stereo, is allowed, so the decoded
  // bytes can be read as int16_t samples.
  mpg123_format_none(mh);
  for (long rate : {44100L, 48000L, 22050L}) mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // Feed mode: the first decode call is handed the whole file, and later calls pass nothing and
  // drain what is left.
  bool ok = mpg123_open_feed(mh) == MPG123_OK;
  std::vector<unsigned char> out(1 << 16);
  size_t done = 0;
  // The output buffer holds 64 KiB a call, and done tells how many bytes were filled.
  int rc = ok ? mpg123_decode(mh, aBytes.data(), aBytes.size(), out.data(), out.size(), &done) : MPG123_ERR;
  for (;;) {
    // The format is announced before any samples and read once, when this code comes back.
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, enc = 0;
      mpg123_getformat(mh, &rate, &channels, &enc);
      aSound.Rate = static_cast<int>(rate);
      aSound.Channels = channels;
      aSound.Bits = 16;
    }
    const int16_t* s = reinterpret_cast<const int16_t*>(out.data());
    // Whatever this call produced is kept, including the call that announced the format, where
    // done may be 0; each sample is 2 bytes.
    aSound.Samples.insert(aSound.Samples.end(), s, s + done / 2);
    // With the whole file already fed, NEED_MORE means the input is used up, so it ends the loop
    // like DONE.
    if (rc == MPG123_ERR || rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    rc = mpg123_decode(mh, nullptr, 0, out.data(), out.size(), &done);
  }
  // Success needs an announced format (Channels > 0) and no error on the last call.
  ok = ok && rc != MPG123_ERR && aSound.Channels > 0;
  mpg123_delete(mh);
  return ok;
}

// Only ".wav" picks the WAV reader; every other extension goes to the MP3 decoder.
bool DecodeSound(const std::string& aName, const std::vector<uint8_t>& aBytes, Sound& aSound) {
  return Extension(aName) == ".wav" ? DecodeWav(aBytes, aSound) : DecodeMp3(aBytes, aSound);
}

// Amplitude in decibels. The 1e-12 floor turns silence into -240 dB instead of minus infinity. For
// example, 0.5 gives -6.02 dB.
double Db(double aLinear) { return 20.0 * std::log10(std::max(aLinear, 1e-12)); }

// RMS over [aFrom, aFrom + aCount), cut at the end of the samples and divided by 32768 so that
// full scale is about 1. An empty range gives 0, which Db turns into -240 dB.
double RmsOf(const std::vector<int16_t>& aSamples, size_t aFrom, size_t aCount) {
  double sum = 0;
  const size_t end = std::min(aSamples.size(), aFrom + aCount);
  for (size_t i = aFrom; i < end; ++i) sum += static_cast<double>(aSamples[i]) * aSamples[i];
  return end > aFrom ? std::sqrt(sum / (end - aFrom)) / 32768.0 : 0.0;
}

// ---- running mediabuild ----

const fs::path kMediabuild = kBinDir / "mediabuild";

// Single quotes for the POSIX shell that std::system runs.
std::string Quote(const fs::path& aPath) { return "'" + aPath.string() + "'"; }

// Distinct per run, so parallel runs of the test program do not share files.
const std::string kRunId = std::to_string(std::random_device{}());

// Runs the command through the shell with stdout and stderr sent to a log file named by the run
// id. If asked, it reads the log back into aOutput, then deletes the file. It returns the raw
// std::system status, which the tests only compare with 0.
int RunCommand(const std::string& aCommand, std::string* aOutput = nullptr) {
  const fs::path log = fs::temp_directory_path() / ("mediabuild_test_" + kRunId + ".log");
  const int rc = std::system((aCommand + " > " + Quote(log) + " 2>&1").c_str());
  if (aOutput) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *aOutput = text.str();
  }
  fs::remove(log);
  return rc;
}

int RunMediabuild(const std::string& aArgs, std::string* aOutput = nullptr) {
  return RunCommand(Quote(kMediabuild) + " " + aArgs, aOutput);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(ContentManifest, EveryNameResolvesInTheBuiltArchives) {
  // Checks the whole manifest in one pass and reports every unresolved name together.
  const std::vector<std::string> names = ManifestNames();
  ASSERT_FALSE(names.empty());
  TzSFSLoader loader(FromUtf8(kMediaDir.string()));
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    // Each name is asked for as written and in lower case, so the loader must also resolve the
    // lowercase spelling.
    for (const std::string& asked : {name, Lower(name)}) {  // the game's spelling and another case
      TzMemoryStream* data = loader.LoadFile(FromUtf8(asked));
      // A member that loads empty counts as missing too.
      if (!data || data->Size() == 0) missing.push_back(asked);
    }
  }
  EXPECT_TRUE(missing.empty()) << "not in the built archives: " << ::testing::PrintToString(missing);
}

TEST(ContentManifest, PicturesHaveTheSizesAndCellsTheirLinesName) {
  int checked = 0;
  for (const ManifestEntry& e : ManifestEntries()) {
    // Lines naming neither size nor cell have nothing to check here.
    if (!e.Width && !e.CellWidth) continue;
    const size_t colon = e.Name.find(':');
    const Picture pic = MemberPicture(e.Name.substr(0, colon), e.Name.substr(colon + 1));
    // A picture that failed to load or decode has already been reported by MemberPicture.
    if (pic.Width == 0) continue;  // reported by MemberPicture
    ++checked;
    if (e.Width) {
      EXPECT_EQ(pic.Width, e.Width) << e.Name;
      EXPECT_EQ(pic.Height, e.Height) << e.Name;
    }
    if (e.CellWidth) {
      // Example: a 256 x 128 sheet of 64 x 64 cells is a 4 x 2 grid of 8 cells, so it passes for
      // frames up to 8.
      EXPECT_EQ(pic.Width % e.CellWidth, 0) << e.Name << " is not a whole grid of its cells";
      EXPECT_EQ(pic.Height % e.CellHeight, 0) << e.Name << " is not a whole grid of its cells";
      EXPECT_GE((pic.Width / e.CellWidth) * (pic.Height / e.CellHeight), e.Frames) << e.Name << " has too few cells";
      // Sheets are also limited to 4096 px on their longer side and must carry alpha.
      EXPECT_LE(std::max(pic.Width, pic.Height), 4096) << e.Name;
      EXPECT_TRUE(pic.HasAlpha) << e.Name;
    }
  }
  // At least one picture must be checked, so a manifest that lost every size and cell attribute
  // fails.
  EXPECT_GT(checked, 0);
}

// "X_Normals.png" belongs to "X_Color.png", "Icon_n.png" to "Icon_c.png", "normals_3.png" to
// "color_3.png"; empty when the name is no such normal map.
std::string ColourOfNormalMap(const std::string& aName) {
  // Matching needs the name to be longer than the suffix, so a bare "_Normals.png" is no normal
  // map.
  const std::pair<std::string, std::string> kPairs[] = {{"_Normals.png", "_Color.png"}, {"Icon_n.png", "Icon_c.png"}};
  for (const auto& [normal, colour] : kPairs)
    if (aName.size() > normal.size() && aName.compare(aName.size() - normal.size(), normal.size(), normal) == 0)
      return aName.substr(0, aName.size() - normal.size()) + colour;
  // Member paths use backslashes. "normals_" is 8 characters, so the rest starts 9 past the slash:
  // "Fx\\normals_3.png" gives "Fx\\color_3.png".
  const size_t slash = aName.rfind('\\');
  if (slash != std::string::npos && aName.compare(slash + 1, 8, "normals_") == 0)
    return aName.substr(0, slash + 1) + "color_" + aName.substr(slash + 9);
  return "";
}

TEST(ContentManifest, NormalMapsHaveTheirColourPicturesSizeAndShape) {
  int pairs = 0;
  for (const std::string& name : ManifestNames()) {
    const std::string colourName = ColourOfNormalMap(name);
    if (colourName.empty()) continue;
    const size_t colon = name.find(':');
    const Picture normal = MemberPicture(name.substr(0, colon), name.substr(colon + 1));
    // The colour name keeps the normal map's "archive:" prefix, so cutting at the same colon gives
    // its member name.
    const Picture colour = MemberPicture(name.substr(0, colon), colourName.substr(colon + 1));
    ASSERT_EQ(normal.Width, colour.Width) << name;
    ASSERT_EQ(normal.Height, colour.Height) << name;
    ASSERT_TRUE(normal.HasAlpha && colour.HasAlpha) << name;
    ++pairs;
    long differ = 0, covered = 0, bad = 0;
    // Every other pixel on both axes, a quarter of the picture, is enough to compare shapes.
    for (int y = 0; y < normal.Height; y += 2)
      for (int x = 0; x < normal.Width; x += 2) {
        const uint8_t* n = normal.At(x, y);
        // Alpha above 13, about 5% of 255, counts as covered.
        const bool inN = n[3] > 13, inC = colour.At(x, y)[3] > 13;
        differ += inN != inC;
        covered += inC;
        // Only clearly opaque normal pixels (alpha 128 or more) are checked for unit length.
        if (n[3] < 128) continue;
        // Bytes map to -1..1: 0 gives -1, 255 gives 1, and (128, 128, 255) gives about (0, 0, 1),
        // a normal facing the viewer.
        const double nx = n[0] / 127.5 - 1, ny = n[1] / 127.5 - 1, nz = n[2] / 127.5 - 1;
        if (std::fabs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1.0) > 0.06 || nz < 0) ++bad;
      }
    EXPECT_GT(covered, 0) << colourName << " is empty";
    // The tolerance is 2% of the covered samples plus 4: with 1000 covered samples, up to 24 may
    // differ.
    EXPECT_LE(differ, covered / 50 + 4) << name << " does not have its colour picture's shape (" << differ << " of " << covered << ")";
    EXPECT_EQ(bad, 0) << name << " holds pixels that are no unit normals facing the viewer";
  }
  (void)pairs;  // archives of this wave may still be missing; the resolve test reports those
}

TEST(ContentPictures, CursorTipsAreOpaqueAtTheHotSpot) {
  // The tip is the cursor's extreme point: the arrows' topmost pixel, the pen's leftmost one.
  struct Case {
    const char* Member;
    int HotX, HotY;
    bool TipIsLeftmost;
  };
  for (const Case& c : {Case{"Cursor\\Starting.png", 0, 0, false}, Case{"Cursor\\Size.png", 0, 0, false},
                        Case{"Cursor\\SizeAll.png", 0, 0, false}, Case{"Cursor\\Edit.png", 0, 8, true}}) {
    const Picture pic = MemberPicture("UI", c.Member);
    ASSERT_GT(pic.Width, 0) << c.Member;
    ASSERT_EQ(pic.Width % 32, 0) << c.Member;
    ASSERT_EQ(pic.Height % 38, 0) << c.Member;
    for (int cy = 0; cy < pic.Height; cy += 38)
      for (int cx = 0; cx < pic.Width; cx += 32) {
        // The hot spot of every cell, not only the first, must be nearly opaque.
        EXPECT_GE(pic.At(cx + c.HotX, cy + c.HotY)[3], 200) << c.Member << " cell at " << cx << "," << cy;
        int away = 0;
        if (c.TipIsLeftmost) {
          // For a leftmost tip, no opaque pixel may lie in the cell's first column more than 2
          // rows from the hot spot. Only that column is checked.
          for (int y = 0; y < 38; ++y) away += std::abs(y - c.HotY) > 2 && pic.At(cx, cy + y)[3] > 128;
        } else {
          // For a topmost tip, no opaque pixel may lie in the cell's first row beyond x = 2.
          for (int x = 0; x < 32; ++x) away += x > 2 && pic.At(cx + x, cy)[3] > 128;
        }
        EXPECT_EQ(away, 0) << c.Member << " cell at " << cx << "," << cy << ": the tip is not the cursor's extreme point";
      }
  }
}

// Luminance spread (standard deviation, 0..255) of a rectangle of a picture.
double LuminanceSpread(const Picture& aPic, int x0, int y0, int x1, int y1) {
  double sum = 0, sum2 = 0;
  long n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const uint8_t* p = aPic.At(x, y);
      const double l = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
      sum += l;
      sum2 += l * l;
      ++n;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

TEST(ContentPictures, SlidesKeepTheirSubjectInTheWideBandAndTheBottomCalm) {
  int slides = 0;
  for (const auto& [name, bytes] : ArchiveMembers("Slide")) {
    // Only the JPEG members are slides; the ".png" overlays are checked below.
    if (Extension(name) != ".jpg") continue;
    Picture pic;
    ASSERT_TRUE(DecodePicture(bytes, pic)) << name;
    ++slides;
    // For a 1024 x 768 slide the band is rows 96..672, 576 rows high, and 1024 / 576 is 16:9.
    const int band0 = pic.Height / 8, band1 = pic.Height * 7 / 8;  // the middle 16:9 of 4:3
    const double band = LuminanceSpread(pic, 0, band0, pic.Width, band1);
    // The strip runs from 20 px below four fifths of the height to the bottom: rows 634..768 of a
    // 768-high slide.
    const double bottom = LuminanceSpread(pic, 0, pic.Height * 4 / 5 + 20, pic.Width, pic.Height);
    EXPECT_GT(band, 4.0) << name << ": nothing to see in the band every window shows";
    EXPECT_LT(bottom, band * 0.6) << name << ": the subtitles' strip is busy";
  }
  // Exactly 12 slides, so an added or lost slide also fails.
  EXPECT_EQ(slides, 12);
  // The title appears over the middle of I_004; the glare overlay lights I_002's sun on black.
  const Picture title = MemberPicture("Slide", "I_004.jpg");
  // The middle quarter (3/8..5/8 on both axes) must stay calm, with a spread under 12.
  EXPECT_LT(LuminanceSpread(title, title.Width * 3 / 8, title.Height * 3 / 8, title.Width * 5 / 8, title.Height * 5 / 8), 12.0);
  const Picture scene = MemberPicture("Slide", "I_002.jpg"), glare = MemberPicture("Slide", "I_002+.png");
  ASSERT_EQ(glare.Width, scene.Width);
  // Where the light is: the middle of the brightest pixels.
  auto brightest = [](const Picture& p) {
    int best = 0;
    for (int y = 0; y < p.Height; y += 4)
      for (int x = 0; x < p.Width; x += 4) best = std::max(best, p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2]);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < p.Height; y += 4)
      for (int x = 0; x < p.Width; x += 4)
        if (p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2] >= best - 6) {
          sx += x;
          sy += y;
          ++n;
        }
    return std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
  };
  const auto sun = brightest(scene), flare = brightest(glare);
  // The centroids may lie at most 120 px apart, counted as |dx| + |dy|.
  EXPECT_LT(std::abs(sun.first - flare.first) + std::abs(sun.second - flare.second), 120) << "the glare is not on the sun";
  EXPECT_LT(MeanLuminance(glare), 40.0) << "the overlay is light on black";
  // The pixel 5 px in from the left and bottom edges must have red under 16.
  EXPECT_LT(glare.At(5, glare.Height - 5)[0], 16) << "a corner of the overlay should stay black";
}

TEST(ContentPictures, ItemIconsKeepQuietCornersAndWorldPicturesRestOnTheirGroundLine) {
  int icons = 0, world = 0;
  for (const auto& [name, bytes] : ArchiveMembers("Items")) {
    Picture pic;
    ASSERT_TRUE(DecodePicture(bytes, pic)) << name;
    // A name without a backslash gives npos + 1 = 0, so the whole name becomes the leaf.
    const std::string leaf = name.substr(name.rfind('\\') + 1);
    if (leaf == "Icon.png") {
      ++icons;
      int loud = 0;  // the count and the status print in the corners
      // Four 14 x 14 corner squares, 784 pixels in all, may hold fewer than 20 with alpha above
      // 64.
      for (int y : {0, pic.Height - 14})
        for (int x : {0, pic.Width - 14})
          for (int dy = 0; dy < 14; ++dy)
            for (int dx = 0; dx < 14; ++dx) loud += pic.At(x + dx, y + dy)[3] > 64;
      EXPECT_LT(loud, 20) << name;
    } else if (leaf == "Icon_c.png") {
      ++world;
      // The lowest row holding an opaque pixel must lie within 5% of 60% of the height: row 76.8
      // +/- 6.4 for a 128-high picture.
      int lowest = -1;
      for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x)
          if (pic.At(x, y)[3] > 128) lowest = y;
      EXPECT_NEAR(lowest, pic.Height * 0.6, pic.Height * 0.05) << name << ": the item does not lie on the ground line";
    }
  }
  // 26 inventory icons but 25 world pictures.
  EXPECT_EQ(icons, 26);
  EXPECT_EQ(world, 25);
  // The stimulator is a syringe of red liquid; the two bricks and the two stones differ at a glance.
  const Picture syringe = MemberPicture("Items", "Stimulator_01\\Icon.png");
  int red = 0;
  for (int y = 0; y < syringe.Height; ++y)
    for (int x = 0; x < syringe.Width; ++x) {
      const uint8_t* p = syringe.At(x, y);
      // Strong red is alpha over 200, red over 150, and green and blue under 60. More than 40 such
      // pixels are needed.
      red += p[3] > 200 && p[0] > 150 && p[1] < 60 && p[2] < 60;
    }
  EXPECT_GT(red, 40);
  // Mean colour of the opaque pixels. The max with 1 keeps a fully transparent icon from dividing
  // by zero; its mean is then black.
  auto meanColour = [](const Picture& p) {
    std::array<double, 3> sum{};
    double n = 0;
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < p.Width; ++x)
        if (p.At(x, y)[3] > 128) {
          for (int c = 0; c < 3; ++c) sum[c] += p.At(x, y)[c];
          ++n;
        }
    for (double& v : sum) v /= std::max(1.0, n);
    return sum;
  };
  for (const auto& [a, b] : {std::pair{"Brick_01", "Brick_02"}, {"Stone_01", "Stone_02"}}) {
    const auto ca = meanColour(MemberPicture("Items", std::string(a) + "\\Icon.png"));
    const auto cb = meanColour(MemberPicture("Items", std::string(b) + "\\Icon.png"));
    // The summed channel differences of the two means must exceed 60 out of a possible 765.
    EXPECT_GT(std::fabs(ca[0] - cb[0]) + std::fabs(ca[1] - cb[1]) + std::fabs(ca[2] - cb[2]), 60.0) << a << " and " << b << " look alike";
  }
}

// ---- character sheets ----

struct Hit {
  // Frame is a 0-based cell index. Ahead and Up are offsets from the origin, turned into pixels by
  // the character's scale.
  int Frame;
  double Ahead, Up;  // world units from the character's origin
};

struct SheetRow {
  const char* Archive;
  const char* Name;
  // Frames is how many cells the game plays; the sheet may hold more.
  int CellW, CellH, Frames;      // the least number of cells
  double OriginX, OriginY, Floor;  // where the origin falls in a stored cell; the floor row
  // Whole: the overlap test covers every cell, not just Frames. Loop: the last frame must overlap
  // the first. Mirror: the sheet faces the other way, which flips Ahead and the direction planted
  // feet slide. Grounded: the feet-on-floor test applies.
  bool Whole, Loop, Mirror, Grounded;
  std::vector<Hit> Hits;
};

struct Character {
  const char* Archive;
  // At 0.007 units a pixel, one unit is about 143 px.
  double Scale;  // world units per pixel
};

const Character kCharacters[] = {{"Brann", 0.007}, {"Robot", 0.006}, {"Postman", 0.006}, {"Doggy", 0.0075}, {"Piligrim", 0.006}};

// The sheets as the game plays them: cells, frame ranges, anchors, key frames.
const std::vector<SheetRow>& SheetRows() {
  // A function-local static is built once. Every call returns the same vector, so iterators from
  // separate calls can be compared, as the gait test does.
  static const std::vector<SheetRow> kRows = {
      {"Brann", "idle", 147, 374, 29, 73.5, 322.7, 358.4, false, true, false, true, {}},
      {"Brann", "turn", 186, 374, 9, 110.1, 322.7, 358.4, true, false, true, true, {}},
      {"Brann", "sit_turn", 184, 262, 9, 77.7, 202.4, 238.1, true, false, true, true, {}},
      {"Brann", "duck", 175, 379, 9, 81.8, 322.4, 358.1, true, false, false, true, {}},
      {"Brann", "run", 209, 381, 11, 125.9, 326.2, 361.9, true, true, false, false, {}},
      {"Brann", "jump", 196, 425, 27, 76.6, 373.9, 409.6, false, false, false, false, {}},
      {"Brann", "longJump", 314, 372, 22, 142.7, 321.7, 357.4, false, false, false, false, {}},
      {"Brann", "pickup", 246, 373, 9, 83.0, 322.2, 357.9, true, false, false, true, {{8, 0.55, -0.2}}},
      {"Brann", "layout", 246, 373, 9, 83.0, 322.2, 357.9, true, false, false, true, {{8, 0.55, -0.2}}},
      {"Brann", "throw", 341, 392, 24, 151.9, 341.7, 377.4, false, false, false, true, {{12, 1, 1.8}}},
      {"Brann", "shoot", 223, 369, 11, 81.5, 318.8, 354.5, false, false, false, true, {}},
      {"Brann", "shoot_sit", 232, 262, 11, 100.3, 205.3, 241.0, false, false, false, true, {}},
      {"Brann", "shoot_duck_down", 230, 377, 1, 82.1, 319.9, 355.6, true, false, false, true, {}},
      {"Brann", "shoot_duck_up", 237, 379, 1, 75.6, 318.1, 353.8, true, false, false, true, {}},
      {"Brann", "duck_standup", 180, 380, 1, 74.3, 321.4, 357.1, true, false, false, true, {}},
      {"Brann", "duck_punch", 262, 267, 19, 98.1, 206.4, 242.1, false, true, false, true, {{7, 0.9, 0.85}, {13, 0.9, 0.85}}},
      {"Brann", "punch_mid", 289, 370, 15, 94.5, 320.7, 356.4, false, false, false, true, {{5, 0.9, 1.6}, {10, 0.9, 1.6}}},
      {"Brann", "punch_mid_stop", 176, 370, 1, 88.0, 320.7, 356.4, true, false, false, true, {}},
      {"Brann", "leg_mid", 364, 371, 17, 124.9, 318.4, 354.1, false, true, false, true, {{10, 1, 1.2}}},
      {"Brann", "knee", 213, 375, 17, 82.2, 323.2, 358.9, false, true, false, true, {{7, 0.8, 1.2}}},
      {"Brann", "leg_high", 362, 371, 17, 123.9, 318.4, 354.1, false, true, false, true, {{10, 1, 1.6}}},
      {"Brann", "leg_low", 328, 370, 17, 106.9, 317.9, 353.6, false, true, false, true, {{10, 1, 0.4}}},
      {"Brann", "punch_high", 286, 369, 19, 93.0, 320.2, 355.9, false, false, false, true, {{7, 1, 1.9}, {14, 1, 1.9}}},
      {"Brann", "punch_high_stop", 177, 369, 1, 88.5, 320.2, 355.9, true, false, false, true, {}},
      {"Brann", "uppercut", 224, 401, 16, 112.0, 350.5, 386.2, false, true, false, true, {{7, 0.6, 2}}},
      {"Brann", "tornado", 369, 391, 22, 141.6, 338.4, 374.1, false, false, false, false, {{12, 1, 1.5}}},
      {"Brann", "damage", 161, 373, 1, 84.8, 322.2, 357.9, true, false, false, true, {}},
      {"Brann", "death", 343, 371, 45, 271.5, 321.2, 356.9, false, false, false, true, {}},
      {"Robot", "walk", 163, 91, 15, 81.5, 28.8, 70.5, false, true, false, true, {}},
      {"Robot", "search", 141, 134, 58, 87.2, 75.3, 117.0, false, false, false, true, {}},
      {"Robot", "idle", 142, 91, 13, 71.0, 28.8, 70.5, false, true, false, true, {}},
      {"Postman", "L_death", 531, 450, 20, 265.5, 383.3, 425.0, false, false, true, true, {}},
      {"Postman", "R_death", 556, 445, 20, 278.0, 380.8, 422.5, false, false, false, true, {}},
      {"Postman", "R_turn", 304, 439, 13, 152.0, 377.8, 419.5, false, false, true, true, {}},
      {"Postman", "L_turn", 299, 434, 13, 149.5, 375.3, 417.0, false, false, false, true, {}},
      {"Postman", "L_walk", 324, 454, 24, 162.0, 385.3, 427.0, false, true, true, true, {}},
      {"Postman", "R_walk", 326, 448, 24, 163.0, 382.3, 424.0, false, true, false, true, {}},
      {"Postman", "L_idle_walk", 257, 434, 10, 128.5, 375.3, 417.0, false, false, true, true, {}},
      {"Postman", "R_idle_walk", 265, 441, 10, 132.5, 378.8, 420.5, false, false, false, true, {}},
      {"Postman", "L_attack1", 441, 436, 20, 253.8, 376.3, 418.0, false, true, true, true, {{7, 1, 1.6}, {8, 1, 1.6}, {9, 1, 1.6}}},
      {"Postman", "R_attack1", 459, 433, 20, 196.2, 374.8, 416.5, false, true, false, true, {{7, 1, 1.6}, {8, 1, 1.6}, {9, 1, 1.6}}},
      {"Postman", "throw_l", 405, 494, 21, 269.2, 433.7, 475.3, false, true, true, true, {{6, 0.5, 2}}},  // the acid leaves
      {"Postman", "throw_r", 381, 501, 21, 123.8, 437.2, 478.8, false, true, false, true, {{6, 0.5, 2}}},
      {"Postman", "L_damage", 205, 439, 1, 102.5, 377.8, 419.5, true, false, true, true, {}},
      {"Postman", "R_damage", 202, 436, 13, 101.0, 376.3, 418.0, false, false, false, true, {}},
      {"Postman", "L_idle", 206, 443, 17, 103.0, 379.8, 421.5, false, true, true, true, {}},
      {"Postman", "R_idle", 204, 438, 17, 102.0, 377.3, 419.0, false, true, false, true, {}},
      {"Piligrim", "death", 471, 471, 21, 235.5, 393.8, 435.5, false, false, false, true, {}},
      {"Piligrim", "turn", 255, 453, 11, 127.5, 384.8, 426.5, false, false, true, true, {}},
      {"Piligrim", "walk", 335, 460, 34, 167.5, 388.3, 430.0, false, true, false, true, {}},
      {"Piligrim", "walk_start", 229, 458, 7, 114.5, 387.3, 429.0, false, false, false, true, {}},
      {"Piligrim", "walk_stop", 229, 458, 7, 114.5, 387.3, 429.0, false, false, false, true, {}},
      {"Piligrim", "Attack1", 360, 469, 14, 180.0, 392.8, 434.5, false, false, false, true, {{7, 0.9, 1.2}}},
      {"Piligrim", "Attack2", 368, 468, 16, 184.0, 392.3, 434.0, false, false, false, true, {{9, 0.9, 1.2}}},
      {"Piligrim", "Attack3", 412, 588, 19, 206.0, 502.3, 544.0, false, false, false, true, {{8, 0.8, 1.9}, {9, 1, 1.3}, {10, 0.8, 0.9}}},
      {"Piligrim", "Kick_L", 427, 469, 15, 213.5, 392.8, 434.5, false, false, false, true, {{6, 0.7, 1.2}}},
      {"Piligrim", "Kick_R", 330, 457, 15, 165.0, 386.8, 428.5, false, false, false, true, {{8, 0.8, 1.2}}},
      {"Piligrim", "Damage", 217, 462, 6, 108.5, 389.3, 431.0, false, false, false, true, {}},
      {"Piligrim", "idle", 212, 456, 34, 106.0, 386.3, 428.0, false, true, false, true, {}},
      {"Doggy", "death", 371, 282, 13, 185.5, 147.7, 227.7, false, false, true, true, {}},
      {"Doggy", "turn", 371, 224, 19, 177.5, 118.7, 198.7, false, true, true, true, {}},
      {"Doggy", "walk", 390, 198, 24, 203.0, 105.7, 185.7, false, true, false, true, {}},
      {"Doggy", "WalkStart", 348, 210, 3, 174.0, 111.7, 191.7, false, false, false, true, {}},
      {"Doggy", "run", 414, 205, 16, 207.0, 109.2, 189.2, false, true, false, true, {}},
      {"Doggy", "jump", 442, 241, 22, 221.0, 127.2, 207.2, false, true, false, false, {}},
      {"Doggy", "wakeup", 428, 218, 17, 254.0, 109.0, 189.0, false, false, false, true, {}},
      {"Doggy", "sleeping", 336, 128, 29, 161.3, 17.3, 97.3, false, true, false, true, {}},
      {"Doggy", "headturn", 319, 211, 29, 159.5, 112.2, 192.2, false, true, false, true, {}},
      {"Doggy", "attack", 382, 272, 20, 199.0, 162.7, 242.7, false, true, false, true, {{8, 1, 1.2}, {11, 1, 1.2}, {13, 1, 1.2}, {15, 1, 1.2}}},
      {"Doggy", "BellyAttack", 404, 241, 13, 210.0, 127.2, 207.2, false, true, false, true, {{7, 1.1, 0.9}, {8, 1.1, 0.9}, {9, 1.1, 0.9}}},
      {"Doggy", "LegsAttack", 420, 221, 13, 218.0, 110.5, 190.5, false, true, false, true, {{7, 1.1, 0.2}, {8, 1.1, 0.2}, {9, 1.1, 0.2}}},
      {"Doggy", "jump_attack", 432, 283, 28, 224.0, 194.8, 274.8, false, false, false, false, {{8, 1.1, 0.9}, {13, 1.1, 0.9}}},
      {"Doggy", "idle", 319, 215, 20, 159.5, 114.2, 194.2, false, true, false, true, {}},
      {"Doggy", "sniff", 329, 232, 32, 172.5, 116.0, 196.0, false, true, false, true, {}},
      {"Doggy", "howling", 323, 307, 36, 154.8, 206.8, 286.8, false, true, false, true, {}},
      {"Doggy", "squat", 314, 211, 7, 165.0, 105.5, 185.5, false, true, false, true, {}},
      {"Doggy", "damage", 314, 263, 12, 157.0, 167.5, 247.5, false, true, false, true, {}},
  };
  return kRows;
}

// Gives 0 for an archive not listed; every archive used in the rows is listed.
double ScaleOf(const std::string& aArchive) {
  for (const Character& c : kCharacters)
    if (aArchive == c.Archive) return c.Scale;
  return 0;
}

// One cell's opaque pixels (alpha > 128), every other pixel (enough to compare shapes).
std::vector<bool> CellMask(const Picture& aPic, const SheetRow& r, int aFrame) {
  // Cells run row-major. With 147 px cells in a 588 px sheet there are 4 columns, so frame 5 is
  // column 1 of row 1, at (147, 374) for 374 px cells.
  const int cols = aPic.Width / r.CellW;
  const int ox = (aFrame % cols) * r.CellW, oy = (aFrame / cols) * r.CellH;
  std::vector<bool> mask;
  // Every other pixel on both axes. All masks of one sheet have the same length, so they can be
  // compared index by index.
  for (int y = 0; y < r.CellH; y += 2)
    for (int x = 0; x < r.CellW; x += 2) mask.push_back(aPic.At(ox + x, oy + y)[3] > 128);
  return mask;
}

TEST(ContentCharacters, SheetsAreWholeFilledGridsWithAnEmptyCutRing) {
  for (const SheetRow& r : SheetRows()) {
    const Picture pic = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    if (pic.Width == 0) continue;
    const std::string name = std::string(r.Archive) + ":" + r.Name;
    ASSERT_EQ(pic.Width % r.CellW, 0) << name;
    ASSERT_EQ(pic.Height % r.CellH, 0) << name;
    const int cells = (pic.Width / r.CellW) * (pic.Height / r.CellH);
    EXPECT_GE(cells, r.Frames) << name;
    EXPECT_LE(std::max(pic.Width, pic.Height), 4096) << name;
    // Checks every cell of the grid, including cells past Frames.
    for (int f = 0; f < cells; ++f) {
      const int ox = (f % (pic.Width / r.CellW)) * r.CellW, oy = (f / (pic.Width / r.CellW)) * r.CellH;
      int ring = 0, inside = 0;
      for (int y = 0; y < r.CellH; ++y)
        for (int x = 0; x < r.CellW; ++x) {
          // The outer 2 px of each cell must be fully clear; even alpha 1 counts against the ring.
          const bool edge = x < 2 || y < 2 || x >= r.CellW - 2 || y >= r.CellH - 2;
          const int a = pic.At(ox + x, oy + y)[3];
          if (edge) ring += a != 0;
          else inside += a > 128;
        }
      EXPECT_EQ(ring, 0) << name << " frame " << f << ": the cut ring is not empty";
      // The inside must be more than 2% opaque: over 1099 pixels for a 147 x 374 cell.
      EXPECT_GT(inside, r.CellW * r.CellH / 50) << name << " frame " << f << " is blank";
    }
  }
}

TEST(ContentCharacters, FeetStandOnTheFloorRowAndTheBodyOnItsOrigin) {
  for (const SheetRow& r : SheetRows()) {
    if (!r.Grounded) continue;
    const Picture pic = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    if (pic.Width == 0) continue;
    const int cols = pic.Width / r.CellW, cells = cols * (pic.Height / r.CellH);
    for (int f = 0; f < cells; ++f) {
      const int ox = (f % cols) * r.CellW, oy = (f / cols) * r.CellH;
      // The lowest opaque row, plus the leftmost and rightmost opaque columns. A blank cell leaves
      // lowest at -1 and fails the floor check.
      int lowest = -1, left = r.CellW, right = -1;
      for (int y = 0; y < r.CellH; ++y)
        for (int x = 0; x < r.CellW; ++x)
          if (pic.At(ox + x, oy + y)[3] > 128) {
            lowest = y;
            left = std::min(left, x);
            right = std::max(right, x);
          }
      EXPECT_NEAR(lowest, r.Floor, 4.0) << r.Archive << ":" << r.Name << " frame " << f << ": the feet are off the floor row";
      // The origin must lie strictly between the outermost opaque columns.
      EXPECT_TRUE(left < r.OriginX && r.OriginX < right) << r.Archive << ":" << r.Name << " frame " << f << ": the body is off its origin";
    }
  }
}

TEST(ContentCharacters, BlowsReachTheirHitPoints) {
  for (const SheetRow& r : SheetRows()) {
    if (r.Hits.empty()) continue;
    const Picture pic = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    if (pic.Width == 0) continue;
    // 0.1 units in pixels: 14.3 px for Brann at 0.007.
    const double scale = ScaleOf(r.Archive), reach = 0.1 / scale;  // within 0.1 units
    const int cols = pic.Width / r.CellW;
    for (const Hit& h : r.Hits) {
      const int ox = (h.Frame % cols) * r.CellW, oy = (h.Frame / cols) * r.CellH;
      // Turns the hit point into cell pixels; Up moves toward smaller rows. For Brann's throw
      // frame 12, ahead 1 is 142.9 px, so hx = 294.8, and up 1.8 is 257.1 px, so hy = 84.6.
      const double hx = r.OriginX + (r.Mirror ? -h.Ahead : h.Ahead) / scale, hy = r.OriginY - h.Up / scale;
      bool reached = false;
      // Searches the box around the hit point, cut to the cell, then keeps only opaque pixels
      // inside the circle of radius reach. A point outside the cell leaves the box empty and
      // fails.
      for (int y = std::max(0, static_cast<int>(hy - reach)); y < std::min(r.CellH, static_cast<int>(hy + reach)) && !reached; ++y)
        for (int x = std::max(0, static_cast<int>(hx - reach)); x < std::min(r.CellW, static_cast<int>(hx + reach)); ++x)
          if (pic.At(ox + x, oy + y)[3] > 128 && std::hypot(x - hx, y - hy) <= reach) {
            reached = true;
            break;
          }
      EXPECT_TRUE(reached) << r.Archive << ":" << r.Name << " frame " << h.Frame << " does not reach (" << h.Ahead << ", " << h.Up << ")";
    }
  }
}

TEST(ContentCharacters, FollowingFramesOverlapAndLoopsClose) {
  for (const SheetRow& r : SheetRows()) {
    const Picture pic = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    if (pic.Width == 0) continue;
    const int cells = (pic.Width / r.CellW) * (pic.Height / r.CellH);
    // Whole sheets are compared over every stored cell, others over the played frames only.
    const int last = r.Whole ? cells - 1 : r.Frames - 1;
    // Intersection over union of the two masks. Two blank cells count as a full overlap of 1.0.
    auto overlap = [&](int a, int b) {
      const std::vector<bool> ma = CellMask(pic, r, a), mb = CellMask(pic, r, b);
      long both = 0, either = 0;
      for (size_t i = 0; i < ma.size(); ++i) {
        both += ma[i] && mb[i];
        either += ma[i] || mb[i];
      }
      return either ? static_cast<double>(both) / either : 1.0;
    };
    for (int f = 0; f < last; ++f)
      EXPECT_GT(overlap(f, f + 1), 0.35) << r.Archive << ":" << r.Name << " jumps from frame " << f << " to " << f + 1;
    // Looping sheets must also step smoothly from the last compared frame back to frame 0.
    if (r.Loop) {
      EXPECT_GT(overlap(last, 0), 0.35) << r.Archive << ":" << r.Name << " does not close its loop";
    }
  }
}

// Sheets the game moves the body under: a planted foot must slide back exactly as far as the
// body moves on each frame (speed / 20 frames a second / scale px), or the feet skate.
struct Gait {
  const char* Archive;
  const char* Name;
  // Example: Postman at 3.5 units a second moves 3.5 / 20 / 0.006 = 29.2 px a frame.
  double Speed, OtherSpeed;      // units a second; OtherSpeed on the frames listed
  std::vector<int> OtherFrames;
  // Runs of frames in which a foot stays down; none: every frame to the next (a sheet that
  // leaves the ground, a run, names its steps).
  std::vector<std::vector<int>> Steps = {};
};

const Gait kGaits[] = {
    {"Postman", "R_walk", 3.5, 4, {9, 10, 11, 21, 22, 23}},
    {"Postman", "L_walk", 3.5, 4, {9, 10, 11, 21, 22, 23}},
    {"Postman", "R_idle_walk", 3.5, 4, {9}},
    {"Postman", "L_idle_walk", 3.5, 4, {9}},
    {"Piligrim", "walk", 3.5, 3, {8, 9, 10, 11, 12, 13, 26, 27, 28, 29, 30, 31}},
    {"Piligrim", "walk_start", 3.5, 3, {}},
    {"Brann", "run", 4, 4.5, {0, 1, 5, 6}, {{10, 11, 0, 1, 2}, {4, 5, 6, 7, 8}}},
    {"Doggy", "walk", 3.5, 4, {9, 10, 11, 21, 22, 23}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {17, 18, 19, 20, 21, 22, 23, 0}}},
    {"Doggy", "run", 6, 5, {0, 1, 8, 9}, {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}}},
};

TEST(ContentCharacters, PlantedFeetMoveBackWithTheBody) {
  for (const Gait& g : kGaits) {
    // Archive and name are compared as std::string, because == on two const char* would compare
    // addresses.
    const auto row = std::find_if(SheetRows().begin(), SheetRows().end(),
                                  [&](const SheetRow& r) { return r.Archive == std::string(g.Archive) && r.Name == std::string(g.Name); });
    ASSERT_NE(row, SheetRows().end()) << g.Name;
    const SheetRow& r = *row;
    const Picture pic = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    if (pic.Width == 0) continue;
    const int cols = pic.Width / r.CellW;
    // The soles: opaque pixels in the few rows just above the floor row (a lifted foot is higher).
    auto soles = [&](int aFrame) {
      const int ox = (aFrame % cols) * r.CellW, oy = (aFrame / cols) * r.CellH;
      std::vector<std::vector<bool>> band;
      for (int y = static_cast<int>(r.Floor) - 6; y <= static_cast<int>(r.Floor); ++y) {
        band.emplace_back(r.CellW, false);
        for (int x = 0; x < r.CellW; ++x) band.back()[x] = pic.At(ox + x, oy + y)[3] > 128;
      }
      return band;
    };
    // Edges of the soles that land on an edge of the next frame's soles (within a pixel) when
    // shifted by aShift: sharp enough to tell a foot that slides a few pixels too little.
    auto matched = [&](const auto& a, const auto& b, int aShift) {
      long n = 0;
      for (size_t y = 0; y < a.size(); ++y)
        for (int x = 1; x < r.CellW; ++x) {
          if (a[y][x] == a[y][x - 1]) continue;
          bool hit = false;
          for (int t = x + aShift - 1; t <= x + aShift + 1 && !hit; ++t) hit = t >= 1 && t < r.CellW && b[y][t] != b[y][t - 1];
          n += hit;
        }
      return n;
    };
    std::vector<std::pair<int, int>> pairs;
    // Without Steps, each frame is paired with the next. The last frame wraps to 0 only for a
    // loop.
    if (g.Steps.empty()) {
      const int last = r.Loop ? r.Frames : r.Frames - 1;
      for (int f = 0; f < last; ++f) pairs.emplace_back(f, (f + 1) % r.Frames);
    }
    // With Steps, only neighbours inside each run are paired: {10, 11, 0, 1, 2} gives (10, 11),
    // (11, 0), (0, 1) and (1, 2).
    for (const std::vector<int>& step : g.Steps)
      for (size_t i = 0; i + 1 < step.size(); ++i) pairs.emplace_back(step[i], step[i + 1]);
    for (const auto& [f, next] : pairs) {
      // The speed is chosen by the earlier frame of the pair.
      const bool other = std::find(g.OtherFrames.begin(), g.OtherFrames.end(), f) != g.OtherFrames.end();
      const double px = (other ? g.OtherSpeed : g.Speed) / 20 / ScaleOf(r.Archive);
      // A body moving right makes a planted foot move left in the cell, so the shift is negative;
      // mirrored sheets flip it.
      const double expected = r.Mirror ? px : -px;
      const auto a = soles(f), b = soles(next);
      // Both feet look alike, so another shift may match one foot onto the other as well; the
      // body's shift must match the soles as well as any.
      long atBody = 0, best = 0;
      // Shifts from -100 to 100 px are tried. atBody keeps the best match within 2 px of the
      // body's expected shift.
      for (int d = -100; d <= 100; ++d) {
        const long n = matched(a, b, d);
        best = std::max(best, n);
        if (std::fabs(d - expected) <= 2) atBody = std::max(atBody, n);
      }
      EXPECT_GE(best, 6) << r.Archive << ":" << r.Name << " frames " << f << "-" << next << ": no foot stays down";
      // Example: with 40 edges at the best shift, the body's shift must match at least 36.
      EXPECT_GE(atBody, best * 9 / 10) << r.Archive << ":" << r.Name << " frames " << f << "-" << next << ": the planted foot skates";
    }
  }
}

TEST(ContentCharacters, NormalMapsMatchTheirSheets) {
  for (const SheetRow& r : SheetRows()) {
    const Picture colour = MemberPicture(r.Archive, std::string(r.Name) + "_Color.png");
    const Picture normal = MemberPicture(r.Archive, std::string(r.Name) + "_Normals.png");
    if (colour.Width == 0 || normal.Width == 0) continue;
    ASSERT_EQ(colour.Width, normal.Width) << r.Name;
    ASSERT_EQ(colour.Height, normal.Height) << r.Name;
    long differ = 0;
    // Starts at the first alpha byte and steps 28 bytes, comparing every seventh pixel's alpha on
    // either side of 128.
    for (size_t i = 3; i < colour.Rgba.size(); i += 4 * 7) differ += (colour.Rgba[i] > 128) != (normal.Rgba[i] > 128);
    EXPECT_EQ(differ, 0) << r.Archive << ":" << r.Name;
  }
}

TEST(ContentPictures, EveryPictureDecodes) {
  int pictures = 0;
  // Every .sfs in the media folder, using the file stem as the archive name.
  for (const auto& file : fs::directory_iterator(kMediaDir)) {
    if (file.path().extension() != ".sfs") continue;
    const std::string archive = file.path().stem().string();
    for (const auto& [name, bytes] : ArchiveMembers(archive)) {
      const std::string ext = Extension(name);
      if (ext != ".png" && ext != ".jpg") continue;
      Picture pic;
      EXPECT_TRUE(DecodePicture(bytes, pic)) << archive << ":" << name;
      EXPECT_GT(pic.Width, 0) << name;
      EXPECT_GT(pic.Height, 0) << name;
      ++pictures;
    }
  }
  EXPECT_GT(pictures, 0);
}

TEST(ContentPictures, SheetsHaveWholeCells) {
  struct Case {
    const char* Name;
    int CellWidth, CellHeight;  // 0: from the height
    int Columns;                // 0: any whole number of cells
  };
  const Case cases[] = {
      {"Misc:fire.png", 128, 128, 0},
      {"Misc:fire_a.png", 128, 128, 0},
      {"Particles:_lpe__quick_thunder_by_morvek-d342s09.jpg", 0, 0, 5},
  };
  for (const Case& c : cases) {
    const std::string s = c.Name;
    const size_t colon = s.find(':');
    const Picture pic = MemberPicture(s.substr(0, colon), s.substr(colon + 1));
    // A sheet given by column count has its cell width set by the cells' 2:1 shape, not by a fixed
    // size.
    if (c.Columns) {
      EXPECT_EQ(pic.Width % c.Columns, 0) << c.Name;
      // The discharge is drawn 4 × 2 units, so a cell is twice as wide as high.
      EXPECT_EQ(pic.Width / c.Columns, 2 * pic.Height) << c.Name;
    } else {
      EXPECT_EQ(pic.Width % c.CellWidth, 0) << c.Name;
      EXPECT_EQ(pic.Height % c.CellHeight, 0) << c.Name;
      // At least 4 cells, the least the fire sheets may hold.
      EXPECT_GE(pic.Width / c.CellWidth * (pic.Height / c.CellHeight), 4) << c.Name;
    }
  }
}

TEST(ContentPictures, RainSheetIsSeamlessPowerOfTwo) {
  const Picture pic = MemberPicture("Misc", "Rain\\Rain_02.png");
  ASSERT_GT(pic.Width, 0);
  // A power of two has a single bit set: 256 & 255 is 0, but 384 & 383 is 256.
  EXPECT_EQ(pic.Width & (pic.Width - 1), 0);
  EXPECT_EQ(pic.Height & (pic.Height - 1), 0);
  EXPECT_TRUE(pic.HasAlpha);
  // Across the wrap the picture changes no more than between neighbours inside it.
  auto alpha = [&](int x, int y) { return static_cast<double>(pic.At(x, y)[3]); };
  double inner = 0, wrapX = 0, wrapY = 0;
  for (int y = 0; y < pic.Height; ++y) {
    // Only horizontal neighbours set the inner measure, and it is the same for both wraps.
    for (int x = 0; x + 1 < pic.Width; ++x) inner += std::fabs(alpha(x, y) - alpha(x + 1, y));
    wrapX += std::fabs(alpha(pic.Width - 1, y) - alpha(0, y));
  }
  for (int x = 0; x < pic.Width; ++x) wrapY += std::fabs(alpha(x, pic.Height - 1) - alpha(x, 0));
  // Turns inner into the mean change between neighbours, so the per-row and per-column wrap
  // averages can be held to twice it.
  inner /= static_cast<double>(pic.Height) * (pic.Width - 1);
  ASSERT_GT(inner, 0.0) << "the sheet is empty";
  EXPECT_LT(wrapX / pic.Height, 2.0 * inner);
  EXPECT_LT(wrapY / pic.Width, 2.0 * inner);
}

TEST(ContentPictures, NormalMapsHoldUnitNormalsFacingTheViewer) {
  for (const char* name : {"Explode\\Boom.png", "smoke_part_n.png", "SmokeParticle_n.png", "Rain\\Rain_01.png", "Rain\\Rain_01+.png"}) {
    const Picture pic = MemberPicture("Misc", name);
    int counted = 0, bad = 0;
    for (int y = 0; y < pic.Height; ++y)
      for (int x = 0; x < pic.Width; ++x) {
        const uint8_t* p = pic.At(x, y);
        // Pictures stored without alpha count every pixel.
        if (pic.HasAlpha && p[3] < 128) continue;
        const double nx = p[0] / 127.5 - 1, ny = p[1] / 127.5 - 1, nz = p[2] / 127.5 - 1;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (std::fabs(len - 1.0) > 0.06 || nz < 0) ++bad;
        ++counted;
      }
    EXPECT_GT(counted, 0) << name;
    EXPECT_EQ(bad, 0) << name;
  }
}

TEST(ContentPictures, PuffNormalMapsMatchTheirPictures) {
  for (const auto& [colour, normal] : {std::pair{"smoke_part.png", "smoke_part_n.png"}, std::pair{"SmokeParticle.png", "SmokeParticle_n.png"}}) {
    const Picture a = MemberPicture("Misc", colour), b = MemberPicture("Misc", normal);
    ASSERT_EQ(a.Width, b.Width) << colour;
    ASSERT_EQ(a.Height, b.Height) << colour;
    int differ = 0, covered = 0;
    for (int y = 0; y < a.Height; ++y)
      for (int x = 0; x < a.Width; ++x) {
        const bool inA = a.At(x, y)[3] > 13, inB = b.At(x, y)[3] > 13;
        differ += inA != inB;
        covered += inA;
      }
    // At least 10% of the picture must be covered, and under 5% of its pixels may differ in
    // coverage.
    EXPECT_GT(covered, a.Width * a.Height / 10) << colour;
    EXPECT_LT(differ, a.Width * a.Height / 20) << colour;
  }
}

TEST(ContentPictures, ExitArrowPointsDown) {
  const Picture pic = MemberPicture("Misc", "Arrow.png");
  std::vector<int> width(pic.Height, 0);
  for (int y = 0; y < pic.Height; ++y)
    for (int x = 0; x < pic.Width; ++x) width[y] += pic.At(x, y)[3] > 200;
  int top = 0, bottom = pic.Height - 1;
  while (top < pic.Height && width[top] == 0) ++top;
  while (bottom > top && width[bottom] == 0) --bottom;
  // The arrow must span more than 8 rows between its first and last non-empty rows.
  ASSERT_LT(top + 8, bottom) << "no arrow";
  // The tail at the top is wider than the tip at the bottom.
  EXPECT_GT(width[top + 2], 2 * width[bottom - 2]);
}

TEST(ContentPictures, MenuPicturesAreOneSceneDarkAndLit) {
  const Picture dark = MemberPicture("Misc", "Logo\\Menu_1.jpg"), lit = MemberPicture("Misc", "Logo\\Menu_2.jpg");
  ASSERT_EQ(dark.Width, lit.Width);
  ASSERT_EQ(dark.Height, lit.Height);
  EXPECT_LT(MeanLuminance(dark), 60.0) << "a night scene";
  EXPECT_GT(MeanLuminance(lit), 1.5 * MeanLuminance(dark)) << "lit by the lightning";
  const Picture logo = MemberPicture("Misc", "Logo\\logo.jpg");
  EXPECT_GT(logo.Width, logo.Height);
  // Drawn as wide as the view, its top at the view's top: no bar below it down to 5:4.
  EXPECT_LE(dark.Width, dark.Height * 5 / 4) << "a bar shows below the picture at 5:4";
  // The menu window (351 x 449 at the bottom left) stands on a calm part of both pictures.
  for (const Picture* pic : {&dark, &lit}) {
    // The lower-left region runs from two fifths of the height down, over the left 27% of the
    // width: 276 px of a 1024 px picture.
    const double under = LuminanceSpread(*pic, 0, pic->Height * 2 / 5, pic->Width * 27 / 100, pic->Height);
    const double whole = LuminanceSpread(*pic, 0, 0, pic->Width, pic->Height);
    EXPECT_LT(under, 0.5 * whole) << (pic == &dark ? "Menu_1" : "Menu_2");
  }
}

TEST(ContentSounds, EverySoundIsAudibleAndNotClipped) {
  // Longest a sound of each family may last, in seconds.
  const std::vector<std::pair<std::string, double>> kMaxSeconds = {
      {"ui\\", 0.3},     {"lock\\button", 0.3}, {"steps\\", 0.8},  {"kick\\", 0.6},
      {"shoots\\shot", 1.2}, {"shoots\\noammo", 0.4}, {"surround\\kz", 1.0}, {"", 12.0}};
  // Prefixes are matched against the lowercased name, and the first match wins. The empty prefix
  // is last and catches every other sound.
  int sounds = 0;
  for (const auto& [name, bytes] : ArchiveMembers("Sounds")) {
    const std::string ext = Extension(name);
    if (ext != ".wav" && ext != ".mp3") continue;
    ++sounds;
    Sound s;
    ASSERT_TRUE(DecodeSound(name, bytes, s)) << name;
    EXPECT_EQ(s.Channels, 1) << name;
    EXPECT_TRUE(s.Rate == 44100 || s.Rate == 48000) << name << " " << s.Rate;
    EXPECT_EQ(s.Bits, 16) << name;
    int peak = 0;
    size_t clipped = 0;
    for (int16_t v : s.Samples) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      // Both +32767 and -32767 and beyond count as clipped, so -32768 does too.
      clipped += v >= 32767 || v <= -32767;
    }
    EXPECT_EQ(clipped, 0u) << name;
    // Above -6 dB means a peak over about half of full scale, roughly 16,423.
    EXPECT_GT(Db(peak / 32768.0), -6.0) << name << " is not normalised";
    // -40 dB is an RMS of 0.01 of full scale, about 328.
    EXPECT_GT(Db(RmsOf(s.Samples, 0, s.Samples.size())), -40.0) << name << " is too quiet";
    for (const auto& [prefix, max] : kMaxSeconds)
      if (Lower(name).rfind(prefix, 0) == 0) {
        EXPECT_LE(s.Seconds(), max) << name;
        break;
      }
    EXPECT_GT(s.Seconds(), 0.03) << name;
  }
  EXPECT_GT(sounds, 0);
}

TEST(ContentSounds, MusicTracksAreLongAudibleMp3s) {
  int tracks = 0;
  for (const auto& [name, bytes] : ArchiveMembers("Music")) {
    if (Extension(name) != ".mp3") continue;
    ++tracks;
    Sound s;
    ASSERT_TRUE(DecodeMp3(bytes, s)) << name;
    EXPECT_GE(s.Seconds(), 120.0) << name;
    EXPECT_LE(s.Seconds(), 240.0) << name;
    size_t clipped = 0;
    for (int16_t v : s.Samples) clipped += v >= 32767 || v <= -32767;
    // Example: 180 s of stereo at 44,100 Hz is 15,876,000 samples, which allows at most 158
    // clipped.
    EXPECT_LT(clipped, s.Samples.size() / 100000 + 1) << name;
    EXPECT_GT(Db(RmsOf(s.Samples, 0, s.Samples.size())), -35.0) << name;
    // Neither side dominates for long: a room ringing on held chords tilts the picture.
    ASSERT_EQ(s.Channels, 2) << name;
    // The window is 10 s counted in stereo frames. A partial window at the end is not checked.
    const size_t window = static_cast<size_t>(s.Rate) * 10;
    for (size_t from = 0; from + window <= s.Samples.size() / 2; from += window) {
      double l = 0, r = 0;
      for (size_t i = from; i < from + window; ++i) {
        l += static_cast<double>(s.Samples[2 * i]) * s.Samples[2 * i];
        r += static_cast<double>(s.Samples[2 * i + 1]) * s.Samples[2 * i + 1];
      }
      // The energy ratio of the sides must stay within 3 dB. The + 1.0 keeps silent stretches from
      // taking the log of zero.
      EXPECT_LT(std::fabs(10.0 * std::log10((l + 1.0) / (r + 1.0))), 3.0) << name << " at " << from / s.Rate << " s";
    }
  }
  EXPECT_GE(tracks, 4);
}

TEST(ContentSounds, RainLoopsWithoutAGap) {
  const auto members = ArchiveMembers("Sounds");
  auto it = members.find("Surround\\rain.mp3");
  ASSERT_NE(it, members.end());
  Sound s;
  ASSERT_TRUE(DecodeMp3(it->second, s));
  ASSERT_GT(s.Seconds(), 2.0);
  // Encoder delay or padding left in the stream would be near-silence at either end, heard
  // as a gap every time the loop wraps.
  const size_t window = s.Rate / 100;
  const double all = RmsOf(s.Samples, 0, s.Samples.size());
  EXPECT_GT(RmsOf(s.Samples, 0, window), 0.5 * all);
  EXPECT_GT(RmsOf(s.Samples, s.Samples.size() - window, window), 0.5 * all);
  // And the wrap is no bigger a step than the signal's usual sample-to-sample change.
  std::vector<int> steps;
  for (size_t i = 1; i < s.Samples.size(); ++i) steps.push_back(std::abs(s.Samples[i] - s.Samples[i - 1]));
  // Moves the 99.9th-percentile step to its index, which is 99,900 of 100,000 steps.
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
  EXPECT_LE(std::abs(s.Samples.front() - s.Samples.back()), steps[steps.size() * 999 / 1000]);
}

TEST(ContentFonts, StandInsAreTrueTypeFilesWithRussianLetters) {
  // The faces the platform layer serves for "Tahoma", "JakobCTT" and "Cranberry Cyr".
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "Comfortaa-Regular.ttf", "OldStandard-Italic.ttf"}) {
    const std::vector<uint8_t> f = ReadBytes(kMediaDir / file);
    ASSERT_GT(f.size(), 12u) << file;
    // The first four bytes 00 01 00 00, read little-endian, give 0x00000100: the sfnt version of
    // TrueType outlines.
    EXPECT_EQ(Le32(f.data()), 0x00000100u) << file << " is not TrueType";
    // Find the cmap's Unicode BMP subtable (format 4) and look up А..я.
    auto be16 = [&](size_t p) { return p + 2 <= f.size() ? (f[p] << 8) | f[p + 1] : 0; };
    auto be32 = [&](size_t p) { return p + 4 <= f.size() ? (static_cast<uint32_t>(be16(p)) << 16) | be16(p + 2) : 0u; };
    size_t cmap = 0;
    // The table directory starts at offset 12 with 16-byte records of tag, checksum, offset (at
    // +8) and length. numTables sits at offset 4.
    for (int t = 0, n = be16(4); t < n; ++t)
      if (std::string(f.begin() + 12 + 16 * t, f.begin() + 16 + 16 * t) == "cmap") cmap = be32(12 + 16 * t + 8);
    ASSERT_NE(cmap, 0u) << file;
    size_t sub = 0;
    // The cmap header holds the record count at +2, then 8-byte records of platform, encoding and
    // subtable offset (at +4). Offsets are counted from the cmap table itself.
    for (int k = 0, n = be16(cmap + 2); k < n; ++k) {
      const size_t rec = cmap + 4 + 8 * k;
      const size_t at = cmap + be32(rec + 4);
      // Platform 3, encoding 1 with format 4 is the Unicode BMP subtable.
      if (be16(rec) == 3 && be16(rec + 2) == 1 && be16(at) == 4) sub = at;
    }
    ASSERT_NE(sub, 0u) << file;
    // segCountX2 at +6 gives the segment count. The endCode array starts at +14, and startCode
    // follows after the 2-byte pad, at +16 + 2 * segs.
    const int segs = be16(sub + 6) / 2;
    int covered = 0;
    // U+0410..U+044F are the 64 letters. For each one, the first segment whose end is not below it
    // must also start at or below it.
    for (uint32_t ch = 0x0410; ch <= 0x044F; ++ch)
      for (int k = 0; k < segs; ++k)
        if (ch <= static_cast<uint32_t>(be16(sub + 14 + 2 * k))) {
          covered += ch >= static_cast<uint32_t>(be16(sub + 16 + 2 * segs + 2 * k));
          break;
        }
    EXPECT_EQ(covered, 64) << file;
  }
}

TEST(ContentDeterminism, RebuildingGivesIdenticalBytes) {
  TempDir tmp;
  for (const std::string archive : {"Misc", "Particles", "Sounds"}) {
    const fs::path out = tmp.Path() / (archive + ".sfs");
    ASSERT_EQ(RunMediabuild("--build " + Quote(kSourceDir / "Content" / archive) + " " + Quote(out)), 0) << archive;
    EXPECT_TRUE(ReadBytes(out) == ReadBytes(kMediaDir / (archive + ".sfs"))) << archive << " differs";
  }
  // Music is slow to make: one track stands for all of them.
  const auto music = ArchiveMembers("Music");
  ASSERT_FALSE(music.empty());
  // The smallest member is taken as the quickest to rebuild.
  auto shortest = std::min_element(music.begin(), music.end(), [](auto& a, auto& b) { return a.second.size() < b.second.size(); });
  const fs::path track = tmp.Path() / "track.mp3";
  ASSERT_EQ(RunMediabuild("--member " + Quote(kSourceDir / "Content" / "Music") + " '" + shortest->first + "' " + Quote(track)), 0);
  EXPECT_TRUE(ReadBytes(track) == shortest->second) << shortest->first << " differs";
}

// ---- mediabuild's rules, on a small folder of its own ----

TEST(MediaBuild, SourcesReplaceGeneratorsAndPlainFoldersPack) {
  TempDir tmp;
  const fs::path dir = tmp.Path() / "Fix";
  WriteText(dir / "a.recipe",
            "# comment\n"
            "Snd\\beep{1..2}.wav   ui kind=click\n"
            "Pic.png              blob size=16   # replaced below\n"
            "Gen.png              blob size=8\n");
  // A hand-made picture under a generated name is packed as it is.
  WritePng(dir / "pic.PNG", 3, 2, PNG_FORMAT_RGBA);
  const std::vector<uint8_t> handMadeBytes = ReadBytes(dir / "pic.PNG");
  const std::string handMade(handMadeBytes.begin(), handMadeBytes.end());
  WriteText(dir / "Shaders" / "light.fs", "void main() { gl_FragColor = vec4(1.0); }\n");
  const fs::path out = tmp.Path() / "Fix.sfs";
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(out), &log), 0) << log;

  TzFileStream file(FromUtf8(out.string()), fmOpenRead);
  TzSFS_Reader reader(file);
  std::vector<std::string> names;
  for (const auto& e : reader.Files()) names.push_back(ToUtf8(e.Key));
  // "{1..2}" expands to beep1 and beep2, and the folder's plain files are packed alongside the
  // generated ones. Names come back sorted.
  EXPECT_EQ(names, (std::vector<std::string>{"Gen.png", "Pic.png", "Shaders\\light.fs", "Snd\\beep1.wav", "Snd\\beep2.wav"}));

  ASSERT_TRUE(reader.ReadFile(u"Pic.png"));
  EXPECT_EQ(std::string(reader.FileData().Bytes().begin(), reader.FileData().Bytes().end()), handMade);
  // Pictures are stored uncompressed, while text and sounds are compressed.
  EXPECT_FALSE(reader.GetFileHeader(u"Pic.png")->FileCompress);
  EXPECT_FALSE(reader.GetFileHeader(u"Gen.png")->FileCompress);
  EXPECT_TRUE(reader.GetFileHeader(u"Shaders\\light.fs")->FileCompress);
  EXPECT_TRUE(reader.GetFileHeader(u"Snd\\beep1.wav")->FileCompress);
  ASSERT_TRUE(reader.ReadFile(u"Shaders\\light.fs"));
  EXPECT_EQ(reader.FileData().Size(), std::string("void main() { gl_FragColor = vec4(1.0); }\n").size());
  // Two variants of one recipe line differ (each has its own seed).
  ASSERT_TRUE(reader.ReadFile(u"Snd\\beep1.wav"));
  const std::vector<uint8_t> one = reader.FileData().Bytes();
  ASSERT_TRUE(reader.ReadFile(u"Snd\\beep2.wav"));
  EXPECT_NE(one, reader.FileData().Bytes());

  ASSERT_EQ(RunMediabuild("--list " + Quote(tmp.Path()), &log), 0) << log;
  // --list prints each member as "Archive:member", a tab, then its source: a file name or a
  // generator.
  EXPECT_NE(log.find("Fix:Pic.png\tfile pic.PNG"), std::string::npos) << log;
  EXPECT_NE(log.find("Fix:Gen.png\tblob"), std::string::npos) << log;
  EXPECT_NE(log.find("Fix:Snd\\beep2.wav\tui"), std::string::npos) << log;
}

TEST(MediaBuild, DroppedInPicturesOfTheWrongShapeStopTheBuild) {
  struct Case {
    const char* File;
    int Width, Height;
    const char* Says[3];  // the recipe line and both sizes
  };
  // Each case names the recipe line and both sizes. 70 px is no whole number of 32 px cells, and
  // 64 x 32 holds only 2 cells where 4 are required.
  const Case cases[] = {
      {"Pic.png", 20, 16, {"a.recipe:1", "20x16", "16x16"}},
      {"Sheet.png", 70, 64, {"a.recipe:2", "70x64", "32x32"}},          // ragged grid
      {"Sheet.png", 64, 32, {"a.recipe:2", "64x32", "at least 4"}},     // too few cells
  };
  for (const Case& c : cases) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "Fix";
    WriteText(dir / "a.recipe", "Pic.png blob size=16 expect=16x16\nSheet.png blob size=64 cells=32x32:4\n");
    WritePng(dir / c.File, c.Width, c.Height, PNG_FORMAT_RGBA);
    std::string log;
    EXPECT_NE(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "Fix.sfs"), &log), 0) << c.File;
    for (const char* text : c.Says) EXPECT_NE(log.find(text), std::string::npos) << c.File << ": " << log;
    // A failed build leaves no archive behind.
    EXPECT_FALSE(fs::exists(tmp.Path() / "Fix.sfs"));
  }
}

TEST(MediaBuild, DroppedInPngsArePackedAsEightBitRgbOrRefused) {
  TempDir tmp;
  const fs::path dir = tmp.Path() / "Fix";
  WritePng(dir / "grey.png", 4, 3, PNG_FORMAT_GRAY);
  WritePng(dir / "deep.png", 4, 3, PNG_FORMAT_LINEAR_RGB_ALPHA);  // 16 bits a channel
  WritePng(dir / "plain.png", 4, 3, PNG_FORMAT_RGB);
  const fs::path out = tmp.Path() / "Fix.sfs";
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(out), &log), 0) << log;
  TzFileStream file(FromUtf8(out.string()), fmOpenRead);
  TzSFS_Reader reader(file);
  for (const auto& [name, colourType] : {std::pair{u"grey.png", 2}, {u"deep.png", 6}, {u"plain.png", 2}}) {
    ASSERT_TRUE(reader.ReadFile(name));
    const std::vector<uint8_t> bytes = reader.FileData().Bytes();
    ASSERT_GT(bytes.size(), 26u);
    // In a PNG, bytes 24 and 25 are the bit depth and colour type: 8 signature bytes plus length,
    // "IHDR", width and height. Type 2 is RGB and 6 is RGBA, so grey is widened to RGB and 16-bit
    // RGBA is cut to 8 bits.
    EXPECT_EQ(bytes[24], 8) << ToUtf8(name) << ": bit depth";
    EXPECT_EQ(bytes[25], colourType) << ToUtf8(name) << ": colour type";
    Picture pic;
    EXPECT_TRUE(DecodePicture(bytes, pic));
    EXPECT_EQ(pic.Width, 4);
    EXPECT_EQ(pic.Height, 3);
  }
  // The game reads ".jpg" only: a ".jpeg" is refused by name, and so is a PNG that is none.
  for (const auto& [leaf, bytes] : {std::pair{"photo.jpeg", std::string("\xFF\xD8\xFF\xE0 jpeg")}, {"fake.png", std::string("not a picture")}}) {
    TempDir bad;
    WriteText(bad.Path() / "Fix" / leaf, bytes);
    EXPECT_NE(RunMediabuild("--build " + Quote(bad.Path() / "Fix") + " " + Quote(bad.Path() / "Fix.sfs"), &log), 0) << leaf;
    // The log must name the refused file.
    EXPECT_NE(log.find(leaf), std::string::npos) << log;
  }
}

TEST(MediaBuild, OneThreadAndTwoThreadsGiveTheSameBytes) {
  // The rig renders a sheet and its normal map in one go for two jobs: the threads must not
  // change what either member holds.
  TempDir tmp;
  const fs::path dir = tmp.Path() / "Fix";
  // Four sheets, s0..s3, with 6..9 frames each. Each sheet has a colour and a normal member, plus
  // one window picture, so two jobs share work.
  std::string rig = "kind humanoid\nscale 0.03 0.25\npart torso 20\npart thigh 14\npart shin 14\npart upper_arm 12\npart forearm 12\n"
                    "pose a hip=0,30 footF=4,0 footB=-4,0 handF=4,30 handB=-4,30\n";
  std::string recipe;
  for (int k = 0; k < 4; ++k) {
    const std::string n = "s" + std::to_string(k);
    rig += "sheet " + n + " cell=40x80 frames=" + std::to_string(6 + k) + " origin=20 floor=76 loop\nkey 0 a\nkey 3 a handF=" +
           std::to_string(10 + k) + ",40\n";
    recipe += n + "_Color.png rig_sheet rig=a.rig sheet=" + n + "\n" + n + "_Normals.png rig_sheet rig=a.rig sheet=" + n + " normal=1\n";
  }
  WriteText(dir / "a.rig", rig);
  WriteText(dir / "a.recipe", recipe + "w.png ui_window kind=status\n");
  const fs::path one = tmp.Path() / "one.sfs", two = tmp.Path() / "two.sfs", again = tmp.Path() / "again.sfs";
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(one) + " --jobs 1", &log), 0) << log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(two) + " --jobs 2", &log), 0) << log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(again) + " --jobs 2", &log), 0) << log;
  const std::vector<uint8_t> a = ReadBytes(one);
  // Over 1000 bytes, so an empty or failed build cannot pass as equal.
  EXPECT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == ReadBytes(two)) << "--jobs 1 and --jobs 2 differ";
  EXPECT_TRUE(a == ReadBytes(again)) << "two builds differ";
}

TEST(MediaBuild, DependencyFileNamesEveryInputByItsFullPath) {
  // The build reads it to remake an archive when a rig, a recipe or a generator's code changes;
  // a name it cannot find makes the archive out of date on every build.
  TempDir tmp;
  const fs::path dir = tmp.Path() / "Fix", dep = tmp.Path() / "Fix.sfs.d";
  WriteText(dir / "a.rig", "kind humanoid\npose a hip=0,30\nsheet s cell=40x80 frames=2 origin=20 floor=76\nkey 0 a\n");
  WriteText(dir / "a.recipe", "s.png rig_sheet rig=a.rig sheet=s\n");
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "Fix.sfs") + " --depfile " + Quote(dep), &log), 0) << log;
  std::ifstream in(dep);
  std::vector<std::string> inputs;
  for (std::string word; in >> word;)
    if (word != "\\" && word.back() != ':') inputs.push_back(word);
  ASSERT_FALSE(inputs.empty());
  for (const std::string& f : inputs) EXPECT_TRUE(fs::path(f).is_absolute() && fs::exists(f)) << f;
  // The rig, the recipe and a generator source file must all be named.
  for (const char* needed : {"a.rig", "a.recipe", "mbRig.cpp"})
    EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [&](const std::string& f) { return fs::path(f).filename() == needed; })) << needed;
}

TEST(MediaBuild, ARigNamingAnUnknownPartOrPoseStopsTheBuildWithFileAndLine) {
  // Each message carries the rig file, the line number and the unknown word.
  const std::pair<const char*, const char*> cases[] = {
      {"kind humanoid\npart tail 5\n", "a.rig:2: unknown part tail"},
      {"kind humanoid\nsheet s cell=20x20 frames=2 origin=10 floor=18\nkey 0 no_such_pose\n", "a.rig:3: unknown pose no_such_pose"},
      {"kind humanoid\nsheet s cell=20x20 frames=2 origin=10 floor=18\nkey 0 wing=1,2\n", "a.rig:3: unknown part wing"},
      {"kind dragon\n", "a.rig:1: unknown kind dragon"},
      {"kind humanoid\nsheet s cell=20x20 frames=2 origin=10 floor=18 keys=t\n", "a.rig:2: unknown sheet t"},
  };
  for (const auto& [rig, message] : cases) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "Fix";
    WriteText(dir / "a.rig", rig);
    WriteText(dir / "a.recipe", "s.png rig_sheet rig=a.rig sheet=s\n");
    std::string log;
    EXPECT_NE(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "Fix.sfs"), &log), 0) << rig;
    EXPECT_NE(log.find(message), std::string::npos) << log;
  }
}

TEST(MediaBuild, BadRecipeFailsAndKeepsTheOldArchive) {
  const std::pair<const char*, const char*> cases[] = {
      {"x.wav ui kind=click sizee=3\n", "unknown parameter"},
      {"x.wav no_such_generator\n", "unknown generator"},
      {"x.wav ui kind=squeak\n", "unknown kind"},
      {"x{3..1}.wav ui\n", "bad range"},
      {"..\\x.wav ui\n", "unsafe member name"},
      {"x.wav ui\nX.WAV ui\n", "made twice"},
      {"x.txt blob\n", "must be .png or .jpg"},
      {"x.png blob size=big\n", "not an integer"},
      {"x.png blob size=100000\n", "out of range"},
      {"x.wav zap seconds=-1\n", "out of range"},
  };
  for (const auto& [recipe, message] : cases) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "Bad";
    WriteText(dir / "bad.recipe", recipe);
    const fs::path out = tmp.Path() / "Bad.sfs";
    // A placeholder output that a failed build must leave unchanged.
    WriteText(out, "old archive");
    std::string log;
    EXPECT_NE(RunMediabuild("--build " + Quote(dir) + " " + Quote(out), &log), 0) << recipe;
    EXPECT_NE(log.find(message), std::string::npos) << recipe << " said: " << log;
    const std::vector<uint8_t> kept = ReadBytes(out);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old archive") << recipe;
  }
}

TEST(MediaBuild, NormalMapFromAPictureFacesOutwardOnABump) {
  TempDir tmp;
  const fs::path dir = tmp.Path() / "Obj";
  fs::create_directories(dir / "Crate");
  // A bright round bump on black, fully opaque.
  const int size = 64;
  std::vector<uint8_t> rgba(size * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // dx and dy run from about -1 to 1 across pixel centres. The height 1 - r^2 is clamped at 0
      // outside the circle and written as grey.
      const double dx = (x - size / 2 + 0.5) / (size / 2), dy = (y - size / 2 + 0.5) / (size / 2);
      const double h = std::max(0.0, 1.0 - dx * dx - dy * dy);
      for (int c = 0; c < 3; ++c) rgba[(y * size + x) * 4 + c] = static_cast<uint8_t>(h * 255);
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, (dir / "Crate" / "Bump.png").c_str(), 0, rgba.data(), 0, nullptr));
  WriteText(dir / "obj.recipe", "Crate\\Bump_n.png height_normal source=Crate\\Bump.png blur=0\n");
  const fs::path out = tmp.Path() / "Obj.sfs";
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(out), &log), 0) << log;

  TzFileStream file(FromUtf8(out.string()), fmOpenRead);
  TzSFS_Reader reader(file);
  ASSERT_TRUE(reader.ReadFile(u"Crate\\Bump.png")) << "the picture itself is packed too";
  ASSERT_TRUE(reader.ReadFile(u"Crate\\Bump_n.png"));
  Picture n;
  ASSERT_TRUE(DecodePicture(reader.FileData().Bytes(), n));
  ASSERT_EQ(n.Width, size);
  // Slopes face away from the top of the bump: red below half on the left, above on the right;
  // green (up) above half on the upper slope, below on the lower one; blue towards the viewer.
  EXPECT_LT(n.At(size / 4, size / 2)[0], 112);
  EXPECT_GT(n.At(3 * size / 4, size / 2)[0], 144);
  EXPECT_GT(n.At(size / 2, size / 4)[1], 144);
  EXPECT_LT(n.At(size / 2, 3 * size / 4)[1], 112);
  EXPECT_GT(n.At(size / 2, size / 2)[2], 240) << "flat on top";

  // A source that is missing, or that leaves the folder, stops the build.
  for (const char* bad : {"source=Crate\\Nothing.png", "source=..\\Obj\\Crate\\Bump.png", ""}) {
    WriteText(dir / "obj.recipe", std::string("Crate\\Bump_n.png height_normal ") + bad + "\n");
    EXPECT_NE(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "Bad.sfs"), &log), 0) << bad;
  }
}

TEST(MediaBuild, ContactSheetShowsEveryPicture) {
  TempDir tmp;
  std::vector<int> heights;
  for (int count : {1, 5, 9}) {
    const fs::path dir = tmp.Path() / ("Pics" + std::to_string(count));
    // 1, 5 or 9 pictures, plus one sound that the contact sheet does not show.
    WriteText(dir / "p.recipe", "P{1.." + std::to_string(count) + "}.png blob size=32\nS.wav ui kind=hint\n");
    const fs::path sheet = tmp.Path() / ("sheet" + std::to_string(count) + ".png");
    std::string log;
    ASSERT_EQ(RunMediabuild("--contact-sheet " + Quote(sheet) + " " + Quote(dir), &log), 0) << log;
    Picture pic;
    ASSERT_TRUE(DecodePicture(ReadBytes(sheet), pic)) << count;
    heights.push_back(pic.Height);
    // The same sheet from the built archive.
    const fs::path sfs = tmp.Path() / ("Pics" + std::to_string(count) + ".sfs");
    ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(sfs), &log), 0) << log;
    const fs::path sheet2 = tmp.Path() / ("sheet" + std::to_string(count) + "b.png");
    ASSERT_EQ(RunMediabuild("--contact-sheet " + Quote(sheet2) + " " + Quote(sfs), &log), 0) << log;
    Picture pic2;
    ASSERT_TRUE(DecodePicture(ReadBytes(sheet2), pic2)) << count;
    // Built from the folder or from its archive, the sheet has the same height.
    EXPECT_EQ(pic2.Height, pic.Height) << count;
  }
  // More pictures, more rows.
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
}

// ---- sector art: each Content/000N folder's layout.txt against its built archive ----

namespace {

// The layout as the levels read it: this parser is the test's own, so a fault in mediabuild's
// reading of the file cannot hide itself.
struct LayoutPicture {
  std::string Layer, Member, Flags;
  // X and Y are the box's centre. At 120 px a unit, these are also pixel sizes.
  double X = 0, Y = 0, Width = 0, Height = 0;  // 1/120 u
  bool Reflect = false;
  int Stencil = 0;
  // The box's upper-left corner in units: X = 0 and Width = 2400 give Left = -10.
  double Left() const { return (X - Width / 2) / 120; }
  double Top() const { return (Y - Height / 2) / 120; }
};

struct LayoutWall {
  bool Shadows = false;
  double X = 0, Y = 0, Width = 0, Height = 0, Angle = 0;
};

struct Layout {
  std::string Sector;
  double WallsDist = 0, Floor = 4.7, Ground = 4.2;
  bool OwnFloor = false;
  double HeroX = 0;
  std::string Mask;
  std::vector<LayoutPicture> Pictures;
  std::vector<LayoutWall> Walls;
};

// Reads every Content folder that holds a layout.txt.
std::vector<Layout> SectorLayouts() {
  std::vector<Layout> out;
  for (const auto& e : fs::directory_iterator(kSourceDir / "Content")) {
    if (!fs::exists(e.path() / "layout.txt")) continue;
    Layout l;
    l.Sector = e.path().filename().string();
    std::ifstream in(e.path() / "layout.txt");
    bool ground = false;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      // Cuts a trailing " #" comment before the words are read.
      std::istringstream words(line.substr(0, line.find(" #")));
      std::string key;
      words >> key;
      if (key == "walls") words >> l.WallsDist;
      else if (key == "floor") {
        std::string v;
        words >> v;
        // "own" marks a sector with its own floor; any other word is read as the floor's y.
        l.OwnFloor = v == "own";
        if (!l.OwnFloor) l.Floor = std::atof(v.c_str());
      } else if (key == "ground") {
        words >> l.Ground;
        ground = true;
      } else if (key == "mask") {
        words >> l.Mask;
      } else if (key == "spot") {
        std::string name;
        double x = 0;
        words >> name >> x;
        // Only the hero's spot is kept; it is what the shadow test measures from.
        if (name == "hero") l.HeroX = x;
      } else if (key == "picture") {
        LayoutPicture p;
        std::string name, option;
        words >> p.Layer >> name >> p.X >> p.Y >> p.Width >> p.Height;
        // Without '#', rfind gives npos and the whole word becomes the member, with no flags.
        p.Member = name.substr(0, name.rfind('#'));
        p.Flags = name.find('#') == std::string::npos ? "" : name.substr(name.rfind('#') + 1);
        while (words >> option) {
          if (option == "reflect") p.Reflect = true;
          if (option.rfind("stencil=", 0) == 0) p.Stencil = std::atoi(option.c_str() + 8);
        }
        l.Pictures.push_back(p);
      } else if (key == "wall") {
        LayoutWall w;
        std::string material, shadows;
        words >> material >> shadows >> w.X >> w.Y >> w.Width >> w.Height >> w.Angle;
        w.Shadows = shadows == "yes";
        l.Walls.push_back(w);
      }
    }
    // Without a ground line, the ground sits 0.5 above the floor (smaller y): 4.2 for the default
    // floor of 4.7.
    if (!ground && !l.OwnFloor) l.Ground = l.Floor - 0.5;
    out.push_back(l);
  }
  // Sorted by folder name, so layouts[0] is the lowest-numbered sector.
  std::sort(out.begin(), out.end(), [](const Layout& a, const Layout& b) { return a.Sector < b.Sector; });
  return out;
}

// Opaque in some near picture that is not water (street, shadow ground, cut-outs).
struct NearArt {
  std::vector<std::pair<LayoutPicture, Picture>> Pictures;
  // Maps the world point into each picture's pixels (120 a unit from its upper-left corner). Only
  // fully opaque pixels, alpha 255, count.
  bool Opaque(double x, double y) const {
    for (const auto& [p, pic] : Pictures) {
      const int px = static_cast<int>(std::floor((x - p.Left()) * 120)), py = static_cast<int>(std::floor((y - p.Top()) * 120));
      if (px >= 0 && py >= 0 && px < pic.Width && py < pic.Height && pic.At(px, py)[3] == 255) return true;
    }
    return false;
  }
};

NearArt NearArtOf(const Layout& aLayout) {
  NearArt art;
  for (const LayoutPicture& p : aLayout.Pictures)
    if (p.Layer == "near" && !p.Reflect) art.Pictures.emplace_back(p, MemberPicture(aLayout.Sector, p.Member));
  return art;
}

// A box turned by its angle: the y of its top edge at x, or false outside it.
bool TopAt(const LayoutWall& w, double x, double& y) {
  // With y growing downward, the top edge runs from the box's upper-left corner to its upper-right
  // corner, turned by the angle. For angle 0, the edge is y = Y - Height / 2 from X - Width / 2 to
  // X + Width / 2.
  const double a = w.Angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double lx = w.X - w.Width / 2 * c + w.Height / 2 * s, ly = w.Y - w.Width / 2 * s - w.Height / 2 * c;
  const double rx = w.X + w.Width / 2 * c + w.Height / 2 * s, ry = w.Y + w.Width / 2 * s - w.Height / 2 * c;
  if (x < std::min(lx, rx) || x > std::max(lx, rx)) return false;
  y = ly + (ry - ly) * (x - lx) / (rx - lx);
  return true;
}

// Turns the point into the box's own axes. The strict comparisons leave the box's edges outside
// it.
bool Inside(const LayoutWall& w, double x, double y) {
  const double a = -w.Angle * 3.14159265358979323846 / 180, dx = x - w.X, dy = y - w.Y;
  return std::fabs(dx * std::cos(a) - dy * std::sin(a)) < w.Width / 2 && std::fabs(dx * std::sin(a) + dy * std::cos(a)) < w.Height / 2;
}

}  // namespace

TEST(SectorArt, EveryPlacedPictureIsBuiltAtItsBoxAndStencilPicturesHaveHardAlpha) {
  const std::vector<Layout> layouts = SectorLayouts();
  ASSERT_FALSE(layouts.empty());
  // The first sector after sorting must be "0001".
  ASSERT_EQ(layouts[0].Sector, "0001");
  for (const Layout& l : layouts) {
    EXPECT_GT(l.WallsDist, 0) << l.Sector;
    for (const LayoutPicture& p : l.Pictures) {
      const Picture pic = MemberPicture(l.Sector, p.Member);
      if (pic.Width == 0) continue;
      // The built picture must be exactly its box, at 120 px a unit.
      EXPECT_EQ(pic.Width, std::lround(p.Width)) << l.Sector << ":" << p.Member;
      EXPECT_EQ(pic.Height, std::lround(p.Height)) << l.Sector << ":" << p.Member;
      EXPECT_LE(std::max(pic.Width, pic.Height), 4096) << l.Sector << ":" << p.Member;
      EXPECT_TRUE(pic.HasAlpha) << l.Sector << ":" << p.Member << " needs alpha";
      // Flags containing '1' mark hard-alpha pictures: alpha only 0 or 255, with some opaque
      // pixels.
      if (p.Flags.find('1') == std::string::npos) continue;
      size_t soft = 0, opaque = 0;
      for (size_t i = 3; i < pic.Rgba.size(); i += 4) {
        soft += pic.Rgba[i] != 0 && pic.Rgba[i] != 255;
        opaque += pic.Rgba[i] == 255;
      }
      EXPECT_EQ(soft, 0u) << l.Sector << ":" << p.Member << " is #" << p.Flags << " but has partial alpha";
      EXPECT_GT(opaque, 0u) << l.Sector << ":" << p.Member << " marks nothing";
    }
  }
}

TEST(SectorArt, RainMasksSplashOnlyOnOpaqueNearArt) {
  for (const Layout& l : SectorLayouts()) {
    ASSERT_FALSE(l.Mask.empty()) << l.Sector << " has no rain mask";
    const Picture mask = MemberPicture(l.Sector, l.Mask);
    if (mask.Width == 0) continue;
    ASSERT_TRUE(mask.HasAlpha) << l.Sector;
    const NearArt art = NearArtOf(l);
    // The splash sprite sits at (0, 0); the mask is 10 u high, its width from its aspect.
    const double unit = 10.0 / mask.Height;
    size_t emitting = 0, onArt = 0, large = 0;
    for (int y = 0; y < mask.Height; ++y)
      for (int x = 0; x < mask.Width; ++x) {
        // Alpha below 2 emits no splash.
        if (mask.At(x, y)[3] < 2) continue;
        ++emitting;
        // The mask is centred on the origin; each pixel is taken at its centre.
        const double wx = (x + 0.5 - mask.Width / 2.0) * unit, wy = (y + 0.5 - mask.Height / 2.0) * unit;
        onArt += art.Opaque(wx, wy);
        large += mask.At(x, y)[2] > 200;
      }
    ASSERT_GT(emitting, 0u) << l.Sector << ": the rain would never find a place to splash";
    EXPECT_GE(static_cast<double>(onArt), 0.95 * emitting) << l.Sector << ": " << onArt << " of " << emitting << " on opaque near art";
    // Blue is the splash size: the ground in front splashes large, roofs behind small.
    EXPECT_GT(large, 0u) << l.Sector;
    EXPECT_LT(large, emitting) << l.Sector;
  }
}

TEST(SectorArt, ShadowTakingSurfacesLieOnOpaqueShadowGround) {
  for (const Layout& l : SectorLayouts()) {
    std::vector<std::pair<LayoutPicture, Picture>> shadow;
    for (const LayoutPicture& p : l.Pictures)
      if (p.Stencil == 1) shadow.emplace_back(p, MemberPicture(l.Sector, p.Member));
    ASSERT_FALSE(shadow.empty()) << l.Sector << " has no shadow ground";
    std::vector<LayoutWall> surfaces = l.Walls;
    // Without its own floor, a sector gets a 40-wide, 1-high floor surface at Floor that takes
    // shadows.
    if (!l.OwnFloor) surfaces.insert(surfaces.begin(), LayoutWall{true, 0, l.Floor, 40, 1, 0});
    // The lookup accepts an opaque pixel up to 3 rows above or below the edge.
    auto opaqueNear = [&](double x, double y) {  // within 3 px up or down of the edge
      for (const auto& [p, pic] : shadow)
        for (int d = -3; d <= 3; ++d) {
          const int px = static_cast<int>(std::floor((x - p.Left()) * 120)), py = static_cast<int>(std::floor((y - p.Top()) * 120)) + d;
          if (px >= 0 && py >= 0 && px < pic.Width && py < pic.Height && pic.At(px, py)[3] == 255) return true;
        }
      return false;
    };
    for (size_t i = 0; i < surfaces.size(); ++i) {
      const LayoutWall& w = surfaces[i];
      if (!w.Shadows) continue;
      int checked = 0;
      std::vector<double> bare;
      // Samples every 0.05 units across the walls' span.
      for (double x = -l.WallsDist; x <= l.WallsDist; x += 0.05) {
        double top = 0;
        if (!TopAt(w, x, top)) continue;
        // Where another box covers the edge, or a box as high as the view closes the way from
        // the hero's start, no character can stand.
        bool covered = false;
        for (size_t j = 0; j < surfaces.size(); ++j) {
          // A point 0.02 units below the edge (y grows downward) inside another surface means the
          // edge is covered there.
          covered |= j != i && Inside(surfaces[j], x, top + 0.02);
          const LayoutWall& o = surfaces[j];
          // A surface 10 or more high on the same side as x (a positive product) and nearer the
          // hero than x blocks the way out to x.
          covered |= o.Height >= 10 && (o.X - l.HeroX) * (x - l.HeroX) > 0 && std::fabs(o.X - l.HeroX) < std::fabs(x - l.HeroX);
        }
        if (covered) continue;
        ++checked;
        if (!opaqueNear(x, top)) bare.push_back(x);
      }
      EXPECT_GT(checked, 0) << l.Sector << ": surface " << i;
      EXPECT_TRUE(bare.empty()) << l.Sector << ": surface " << i << " at (" << w.X << ", " << w.Y << ") has no shadow ground at x "
                                << ::testing::PrintToString(bare);
    }
  }
}

TEST(SectorArt, SkyPicturesTileLeftRightAndBoltsAreBrightOnBlack) {
  for (const char* name : {"Sky00.jpg", "Sky01.png"}) {
    const Picture pic = MemberPicture("0001", name);
    ASSERT_GT(pic.Width, 1) << name;
    EXPECT_EQ(pic.Width & (pic.Width - 1), 0) << name;
    EXPECT_EQ(pic.Height & (pic.Height - 1), 0) << name;
    // Across the wrap the colour changes no more than between neighbours inside the picture.
    double inner = 0, wrap = 0;
    for (int y = 0; y < pic.Height; ++y)
      for (int c = 0; c < 4; ++c) {
        // All four channels, alpha included, add to both sums.
        for (int x = 0; x + 1 < pic.Width; ++x) inner += std::abs(pic.At(x, y)[c] - pic.At(x + 1, y)[c]);
        wrap += std::abs(pic.At(pic.Width - 1, y)[c] - pic.At(0, y)[c]);
      }
    // Both sums now cover every row and channel for one column pair. The Height term allows about
    // one level a row at the seam.
    inner /= pic.Width - 1;
    ASSERT_GT(inner, 0.0) << name << " is flat";
    EXPECT_LT(wrap, 2.0 * inner + pic.Height) << name << " shows a seam";
  }
  for (const char* name : {"F01.png", "F02.png", "F03.png"}) {
    const Picture pic = MemberPicture("0001", name);
    ASSERT_GT(pic.Width, 0) << name;
    size_t dark = 0, bright = 0;
    for (int y = 0; y < pic.Height; ++y)
      for (int x = 0; x < pic.Width; ++x) {
        const uint8_t* p = pic.At(x, y);
        dark += p[0] < 8 && p[1] < 8 && p[2] < 8;
        bright += p[0] > 220 && p[1] > 220 && p[2] > 220;
      }
    const size_t all = static_cast<size_t>(pic.Width) * pic.Height;
    // More than 60% of the pixels must be near black (every channel under 8).
    EXPECT_GT(dark, all * 6 / 10) << name << ": drawn added, so the ground must be black";
    // More than Height bright pixels (every channel over 220) are needed.
    EXPECT_GT(bright, static_cast<size_t>(pic.Height)) << name << ": the bolt runs top to bottom";
    // At mid-height, both side columns must keep blue under 40.
    for (int x : {0, pic.Width - 1}) EXPECT_LT(pic.At(x, pic.Height / 2)[2], 40) << name << " touches its side";
  }
}

TEST(MediaBuild, ASectorLayoutThatThePicturesBreakStopsTheBuild) {
  struct Case {
    const char* What;
    const char* Layout;        // lines after "walls 5"
    const char* Recipe;
    const char* File;          // dropped-in picture: name, or "" for none
    int Width, Height, Alpha;  // its size and its alpha in the middle (the rest opaque)
    std::vector<std::string> Says;
  };
  const char* kPic = "picture near Pic.png#L 0 0 20 10\n";
  const std::vector<Case> cases = {
      {"wrong size", kPic, "", "Pic.png", 24, 10, 255, {"layout.txt:2", "24x10", "20x10"}},
      {"not made", kPic, "", "", 0, 0, 0, {"layout.txt:2", "Pic.png", "no recipe line or file"}},
      {"partial alpha", "picture near Pic.png#L1 0 0 20 10 stencil=1\n", "", "Pic.png", 20, 10, 128, {"layout.txt:2", "alpha 128", "0 or 255"}},
      {"silent mask", "mask M.png\n", "", "M.png", 8, 8, -1, {"layout.txt:2", "M.png", "0 pixels of alpha >= 2"}},
      {"picture outside", "picture far Pic.png#L 9000 0 20 10\n", "", "", 0, 0, 0, {"layout.txt:2", "Pic.png", "-18.8..18.8"}},
      {"spot outside", "spot exit 7 3\n", "", "", 0, 0, 0, {"layout.txt:2", "spot exit", "-5.5..5.5"}},
      {"unknown key", "pictur near Pic.png 0 0 1 1\n", "", "", 0, 0, 0, {"layout.txt:2", "unknown key pictur"}},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    const fs::path dir = tmp.Path() / "0009";
    WriteText(dir / "layout.txt", std::string("walls 5\n") + c.Layout);
    WriteText(dir / "a.recipe", std::string("Other.png blob size=8\n") + c.Recipe);
    if (*c.File) {
      fs::create_directories(dir);
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      image.width = static_cast<uint32_t>(c.Width);
      image.height = static_cast<uint32_t>(c.Height);
      image.format = PNG_FORMAT_RGBA;
      std::vector<uint8_t> px(PNG_IMAGE_SIZE(image), 255);
      // An Alpha of -1 makes every pixel alpha 1, which emits nothing as a mask. Otherwise the
      // picture is opaque, with aAlpha only in its middle pixel.
      for (size_t i = 3; i < px.size(); i += 4) px[i] = c.Alpha < 0 ? 1 : 255;  // alpha 1 emits nothing
      if (c.Alpha >= 0) px[(static_cast<size_t>(c.Height / 2) * c.Width + c.Width / 2) * 4 + 3] = static_cast<uint8_t>(c.Alpha);
      ASSERT_TRUE(png_image_write_to_file(&image, (dir / c.File).string().c_str(), 0, px.data(), 0, nullptr));
    }
    std::string log;
    EXPECT_NE(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "0009.sfs"), &log), 0) << c.What;
    for (const std::string& text : c.Says) EXPECT_NE(log.find(text), std::string::npos) << c.What << ": " << log;
    EXPECT_FALSE(fs::exists(tmp.Path() / "0009.sfs")) << c.What;
  }
  // The same folder with a picture that fits builds, and the layout is no member.
  TempDir tmp;
  const fs::path dir = tmp.Path() / "0009";
  WriteText(dir / "layout.txt", std::string("walls 5\n") + kPic);
  WritePng(dir / "Pic.png", 20, 10, PNG_FORMAT_RGBA);
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(dir) + " " + Quote(tmp.Path() / "0009.sfs"), &log), 0) << log;
  TzFileStream file(FromUtf8((tmp.Path() / "0009.sfs").string()), fmOpenRead);
  TzSFS_Reader reader(file);
  std::vector<std::string> names;
  for (const auto& e : reader.Files()) names.push_back(ToUtf8(e.Key));
  // Only the picture is packed: layout.txt is checked but not stored, and this recipe-less folder
  // makes nothing else.
  EXPECT_EQ(names, std::vector<std::string>{"Pic.png"});
}

namespace {

// Runs when the parameterised suite is registered, so the sectors come from the source tree at
// program start.
std::vector<std::string> SectorNames() {
  std::vector<std::string> names;
  for (const Layout& l : SectorLayouts()) names.push_back(l.Sector);
  return names;
}

class SectorComposition : public ::testing::TestWithParam<std::string> {};

}  // namespace

// The layers with the sky at both camera extremes for 5:4 … 21:9 cover the whole view, and no
// foreground piece ends in a cut edge.
TEST_P(SectorComposition, EveryWindowShapeAndCameraExtremeIsCovered) {
  TempDir tmp;
  std::string log;
  // --compose writes one frame per window shape and camera side into the folder, plus a layout
  // picture for each.
  const int rc = RunMediabuild("--compose " + Quote(tmp.Path()) + " " + Quote(kSourceDir / "Content" / GetParam()), &log);
  EXPECT_EQ(rc, 0) << log;
  int frames = 0;
  for (const char* aspect : {"5x4", "4x3", "16x9", "21x9"})
    for (const char* side : {"left", "right"}) {
      const std::string stem = GetParam() + "_" + aspect + "_" + side;
      EXPECT_TRUE(fs::exists(tmp.Path() / (stem + "_layout.png"))) << stem;
      Picture frame;
      ASSERT_TRUE(DecodePicture(ReadBytes(tmp.Path() / (stem + ".png")), frame)) << stem;
      ++frames;
      size_t holes = 0;
      // Any pixel with alpha below 255 is a hole in the view.
      for (size_t i = 3; i < frame.Rgba.size(); i += 4) holes += frame.Rgba[i] != 255;
      EXPECT_EQ(holes, 0u) << stem;
      EXPECT_EQ(frame.Height, 600) << stem;
    }
  // 4 window shapes times 2 camera sides.
  EXPECT_EQ(frames, 8);
}

INSTANTIATE_TEST_SUITE_P(Sectors, SectorComposition, ::testing::ValuesIn(SectorNames()));

// A sector built again with one thread gives the bytes the build made with two.
TEST(ContentDeterminism, ASectorBuiltAgainWithOneThreadIsTheSame) {
  TempDir tmp;
  const fs::path out = tmp.Path() / "0002.sfs";
  std::string log;
  ASSERT_EQ(RunMediabuild("--build " + Quote(kSourceDir / "Content" / "0002") + " " + Quote(out) + " --jobs 1", &log), 0) << log;
  const std::vector<uint8_t> again = ReadBytes(out);
  // Over 100,000 bytes, so an empty or broken build cannot match.
  EXPECT_GT(again.size(), 100000u);
  EXPECT_TRUE(again == ReadBytes(kMediaDir / "0002.sfs")) << "0002 differs";
}

// Touching a sector's sources rebuilds its archive and no other: every file of a Content folder is
// an input of its own archive's build step (in the build graph or the dependency file mediabuild
// left), and no archive reads a file of another archive's folder.
TEST(ContentBuild, EachArchiveIsRebuiltFromItsOwnFolderOnly) {
  // The build folder is the parent of the binary folder and must hold build.ninja.
  const fs::path buildDir = kBinDir.parent_path();
  ASSERT_TRUE(fs::exists(buildDir / "build.ninja")) << buildDir;
  const fs::path content = kSourceDir / "Content";
  std::vector<std::string> archives;
  for (const auto& entry : fs::directory_iterator(content))
    if (entry.is_directory() && entry.path().filename() != "Lang") archives.push_back(entry.path().filename().string());
  ASSERT_GE(archives.size(), 7u);

  // An input's archive is its first folder under Content. Paths outside Content give "", which the
  // ownership check accepts.
  auto archiveOf = [&](const fs::path& aInput) -> std::string {
    const fs::path rel = aInput.lexically_relative(content);
    return rel.empty() || *rel.begin() == ".." ? "" : rel.begin()->string();
  };
  for (const std::string& archive : archives) {
    const fs::path out = (kMediaDir / (archive + ".sfs")).lexically_relative(buildDir);
    std::string query;
    ASSERT_EQ(RunCommand("ninja -C " + Quote(buildDir) + " -t query " + Quote(out), &query), 0) << query;
    std::set<fs::path> inputs;
    std::istringstream lines(query);
    bool inInputs = false;
    for (std::string line; std::getline(lines, line);) {
      // Collects the lines between "  input:" and "  outputs:", leaving out those that start with
      // "    |".
      if (line.rfind("  input:", 0) == 0) inInputs = true;
      else if (line.rfind("  outputs:", 0) == 0) inInputs = false;
      else if (inInputs && line.rfind("    |", 0) != 0) inputs.insert(fs::path(line.substr(line.find_first_not_of(' '))));
    }
    // The dependency file mediabuild wrote for this archive lies under Content in the build
    // folder.
    std::ifstream depfile(buildDir / "Content" / (archive + ".sfs.d"));
    ASSERT_TRUE(depfile) << archive << ": no dependency file";
    for (std::string word; depfile >> word;)
      if (word != "\\" && word.back() != ':') inputs.insert(fs::path(word));

    for (const auto& entry : fs::recursive_directory_iterator(content / archive))
      if (entry.is_regular_file()) {
        // Every regular file of the folder, at any depth, must be an input of its archive.
        EXPECT_TRUE(inputs.count(entry.path())) << entry.path() << " does not rebuild " << archive;
      }
    for (const fs::path& input : inputs) {
      const std::string owner = archiveOf(input);
      // An input under Content must belong to this archive's own folder.
      EXPECT_TRUE(owner.empty() || owner == archive) << archive << " is rebuilt when " << input << " changes";
    }
  }
}
