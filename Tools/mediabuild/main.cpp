// mediabuild: turns the folders of Content/ into the archives of Media/.
//
//   mediabuild --build <Content/Archive> <Media/Archive.sfs> [--jobs N] [--depfile F]
//   mediabuild --list [<Content>]
//   mediabuild --contact-sheet <out.png> <Content/Archive or Archive.sfs>
//   mediabuild --member <Content/Archive> <member> <out file>
//   mediabuild --layouts <out dir> <Content/UI>
//   mediabuild --strips <out dir> <Content/Archive>
//   mediabuild --lineup <out.png> <Content>
//   mediabuild --compose <out dir> <Content/000N>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>

#include "Core/zStrings.h"
#include "Resources/zSFS.h"
#include "mbArchive.h"
#include "mbCompose.h"
#include "mbRig.h"
#include "mbUI.h"

namespace fs = std::filesystem;

namespace {
// Formats a range limit for the out-of-range message, through the project's own float formatting.
std::string FloatText(double aValue) { return ToUtf8(FloatToStr(aValue)); }
}  // namespace

// Asking for a key marks it as read even when it is absent, so Unused never reports a key that a
// generator looked for.
bool TzMbParams::Has(const std::string& aKey) const {
  fUsed.insert(aKey);
  return fValues.count(aKey) != 0;
}

// An absent key gives aDefault; the value is returned as written, with no number or range check.
std::string TzMbParams::Str(const std::string& aKey, const std::string& aDefault) const {
  fUsed.insert(aKey);
  auto it = fValues.find(aKey);
  return it == fValues.end() ? aDefault : it->second;
}

namespace {

// Limits of the parameters whose wrong values would make absurd or huge media: a picture of
// a million columns or a sound of a negative length fails with the recipe line instead.
bool ParamRange(const std::string& aKey, double& aMin, double& aMax) {
  // A range applies by key name alone, to whichever generator reads that key, and both bounds are
  // inclusive. A key missing from this map is not range-checked.
  static const std::map<std::string, std::pair<double, double>> kRanges = {
      {"size", {1, 4096}},      {"width", {1, 4096}},     {"height", {1, 4096}},  {"cell", {1, 1024}},
      {"cell_width", {1, 2048}}, {"cell_height", {1, 2048}}, {"cols", {1, 64}},     {"rows", {1, 64}},
      {"streaks", {0, 100000}}, {"seconds", {0.05, 600}}, {"chord", {1, 120}},     {"pulse_period", {0.2, 10}},
      {"quality", {1, 100}},    {"kbps", {32, 320}},      {"peak", {-40, 0}},     {"root", {12, 100}},
      {"blur", {0, 16}},        {"strength", {0, 100}},   {"softness", {0.1, 20}}, {"distance", {0, 1}},
  };
  auto it = kRanges.find(aKey);
  if (it == kRanges.end()) return false;
  aMin = it->second.first;
  aMax = it->second.second;
  return true;
}

// For example, seconds=0.01 is below 0.05, so this throws "parameter seconds out of range
// 0.05..600"; a key with no range passes.
void CheckRange(const std::string& aKey, double aValue) {
  double lo = 0, hi = 0;
  if (ParamRange(aKey, lo, hi) && (aValue < lo || aValue > hi))
    throw std::runtime_error("parameter " + aKey + " out of range " + FloatText(lo) + ".." + FloatText(hi));
}

}  // namespace

// An absent key returns aDefault without a range check. A present value must parse and be finite,
// so "inf" or "abc" throws before the range is checked.
double TzMbParams::Num(const std::string& aKey, double aDefault) const {
  fUsed.insert(aKey);
  auto it = fValues.find(aKey);
  if (it == fValues.end()) return aDefault;
  const auto v = TryStrToFloat(FromUtf8(it->second));
  if (!v || !std::isfinite(*v)) throw std::runtime_error("parameter " + aKey + " is not a number: " + it->second);
  CheckRange(aKey, *v);
  return *v;
}

// The value is bounded to ±1e9 before the narrowing cast, so a huge recipe value throws instead of
// wrapping in the int.
int TzMbParams::Int(const std::string& aKey, int aDefault) const {
  fUsed.insert(aKey);
  auto it = fValues.find(aKey);
  if (it == fValues.end()) return aDefault;
  const auto v = TryStrToInt(FromUtf8(it->second));
  if (!v || *v < -1000000000 || *v > 1000000000) throw std::runtime_error("parameter " + aKey + " is not an integer: " + it->second);
  CheckRange(aKey, static_cast<double>(*v));
  return static_cast<int>(*v);
}

// Lists the keys a recipe set that nothing read. The result is only meaningful after the generator
// and encoder have read their parameters, because reads are what fill fUsed.
std::vector<std::string> TzMbParams::Unused() const {
  std::vector<std::string> out;
  for (const auto& [key, value] : fValues)
    if (!fUsed.count(key)) out.push_back(key);
  return out;
}

// Built once, on the first call, as a function-local static. The recipe parser and the building
// threads all read this same registry, and each Register call adds one family of generators.
const TzMbRegistry& MbRegistry() {
  static const TzMbRegistry kRegistry = [] {
    TzMbRegistry r;
    RegisterPictureGenerators(r);
    RegisterSoundGenerators(r);
    RegisterMusicGenerators(r);
    RegisterUiGenerators(r);
    RegisterSlideGenerators(r);
    RegisterRigGenerators(r);
    RegisterObjectGenerators(r);
    RegisterSectorGenerators(r);
    return r;
  }();
  return kRegistry;
}

namespace {

// Returns 2 for an unknown command or a wrong count of operands, as opposed to 1 for a failure
// while running.
int Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  mediabuild --build <Content/Archive> <Archive.sfs> [--jobs N] [--depfile F]\n"
               "  mediabuild --list [<Content>]\n"
               "  mediabuild --contact-sheet <out.png> <Content/Archive or Archive.sfs>\n"
               "  mediabuild --member <Content/Archive> <member> <out file>\n"
               "  mediabuild --layouts <out dir> <Content/UI>     windows with their layout drawn over\n"
               "  mediabuild --strips <out dir> <Content/Archive> one strip per character sheet\n"
               "  mediabuild --lineup <out.png> <Content>         every character side by side\n"
               "  mediabuild --compose <out dir> <Content/000N>   a sector's layers as the cameras show them\n");
  return 2;
}

// Every non-hidden subfolder of the content folder except Lang is taken as an archive, sorted so
// --list prints in a stable order.
std::vector<fs::path> ArchiveDirs(const fs::path& aContent) {
  std::vector<fs::path> dirs;
  // Lang/ holds the translation sources (langbuild's), not an archive.
  for (const auto& e : fs::directory_iterator(aContent))
    if (e.is_directory() && e.path().filename().string()[0] != '.' && e.path().filename() != "Lang")
      dirs.push_back(e.path());
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Defaults to the hardware thread count clamped to 1..4; a count of 0, meaning unknown, becomes
  // 1.
  int jobs = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  std::string depFile;
  // --jobs and --depfile are taken out wherever they appear, so the remaining arguments have fixed
  // positions. Each option needs a following value; one given as the last argument stays as an
  // operand. A non-numeric or zero --jobs becomes 1.
  for (size_t i = 0; i + 1 < args.size();) {
    if (args[i] == "--jobs") {
      jobs = std::max(1, std::atoi(args[i + 1].c_str()));
      args.erase(args.begin() + i, args.begin() + i + 2);
    } else if (args[i] == "--depfile") {
      depFile = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
    } else {
      ++i;
    }
  }
  if (args.empty()) return Usage();
  try {
    // The depfile is written only after the archive has been stored, so a failed build leaves no
    // new dependency list.
    if (args[0] == "--build" && args.size() == 3) {
      TzMbArchive archive(args[1]);
      archive.Store(args[2], jobs);
      if (!depFile.empty()) archive.WriteDepFile(depFile, args[2]);
      return 0;
    }
    // Prints one line per member as "Archive:Member", a tab, and then the generator name or "file"
    // plus the source path relative to the archive folder.
    if (args[0] == "--list" && args.size() <= 2) {
#ifdef VORLAN_CONTENT_DIR
      const fs::path content = args.size() == 2 ? fs::path(args[1]) : fs::path(VORLAN_CONTENT_DIR);
#else
      if (args.size() != 2) return Usage();
      const fs::path content = args[1];
#endif
      for (const fs::path& dir : ArchiveDirs(content)) {
        TzMbArchive archive(dir);
        for (const TzMbEntry& e : archive.Entries())
          std::printf("%s:%s\t%s\n", archive.Name().c_str(), e.Member.c_str(),
                      e.Source.empty() ? e.Job.Generator.c_str() : ("file " + fs::relative(e.Source, dir).string()).c_str());
      }
      return 0;
    }
    if (args[0] == "--contact-sheet" && args.size() == 3) {
      std::vector<std::string> names;
      std::vector<std::vector<uint8_t>> bytes;
      // An existing file is read as a built SFS archive. Only members with a picture extension are
      // read and shown.
      if (fs::is_regular_file(args[2])) {  // a built archive, ours or a modder's
        TzFileStream file(FromUtf8(args[2]), fmOpenRead);
        TzSFS_Reader reader(file);
        for (const auto& e : reader.Files()) {
          const std::string name = ToUtf8(e.Key), ext = MbExtension(name);
          if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") continue;
          reader.ReadFile(e.Key);
          names.push_back(name);
          bytes.push_back(reader.FileData().Bytes());
        }
        MbContactSheet(names, bytes, fs::path(args[2]).stem().string(), args[1]);
        return 0;
      }
      // For a content folder, each picture member is made in memory from its recipe or source
      // file, and no archive is written.
      TzMbArchive archive(args[2]);
      std::vector<TzMbEntry> pictures;
      for (const TzMbEntry& e : archive.Entries()) {
        const std::string ext = MbExtension(e.Member);
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") pictures.push_back(e);
      }
      for (const TzMbEntry& e : pictures) {
        names.push_back(e.Member);
        bytes.push_back(MbMakeMember(e));
      }
      MbContactSheet(names, bytes, archive.Name(), args[1]);
      return 0;
    }
    if (args[0] == "--strips" && args.size() == 3) {
      MbRigStrips(args[2], args[1]);
      return 0;
    }
    if (args[0] == "--lineup" && args.size() == 3) {
      MbRigLineup(args[2], args[1]);
      return 0;
    }
    // The compose command's own result becomes the exit code.
    if (args[0] == "--compose" && args.size() == 3) return MbCompose(args[1], args[2]);
    if (args[0] == "--layouts" && args.size() == 3) {
      MbLayoutOverlays(args[2], args[1]);
      return 0;
    }
    // The member name is compared case-insensitively, and only the first matching entry is made
    // and written.
    if (args[0] == "--member" && args.size() == 4) {
      TzMbArchive archive(args[1]);
      for (const TzMbEntry& e : archive.Entries())
        if (SameText(FromUtf8(e.Member), FromUtf8(args[2]))) {
          const std::vector<uint8_t> bytes = MbMakeMember(e);
          std::ofstream out(args[3], std::ios::binary);
          out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
          if (!out) throw std::runtime_error("cannot write " + args[3]);
          return 0;
        }
      throw std::runtime_error("no member " + args[2] + " in " + archive.Name());
    }
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "mediabuild: %s\n", ex.what());
    return 1;
  }
  // Reached when the command is unknown or its operand count does not fit.
  return Usage();
}
