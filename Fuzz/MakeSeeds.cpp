// Writes small, real seed files for each fuzz target into OUTDIR/<target>/.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Core/zStreams.h"
#include "Resources/zSFS.h"
#include "Tests/Resources/PictureFixtures.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void Save(const fs::path& aDir, const std::string& aName, const Bytes& aBytes) {
  fs::create_directories(aDir);
  std::ofstream f(aDir / aName, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

Bytes Gradient(int aWidth, int aHeight, int aChannels) {
  Bytes b;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x)
      for (int c = 0; c < aChannels; ++c) b.push_back(static_cast<uint8_t>(x * 29 + y * 53 + c * 71));
  return b;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds OUTDIR\n";
    return 2;
  }
  const fs::path out(argv[1]);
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

  Save(out / "jpg", "baseline.jpg", restest::EncodeJpeg(16, 16, Gradient(16, 16, 3), 75));
  Save(out / "jpg", "progressive.jpg", restest::EncodeJpeg(16, 16, Gradient(16, 16, 3), 75, true));

  Save(out / "texcache", "entries.bin",
       CacheEntries({{u"UI:a.png", {1, 2, 3, 4}}, {u"0001:BK1.png#L", Bytes(24, 7)}, {u"ui:A.PNG", {9}}}));
  Save(out / "texcache", "empty.bin", {});
  return 0;
}
