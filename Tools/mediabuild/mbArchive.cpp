/*
 * Gathers the members of one content archive folder, each made either by a generator named on a
 * .recipe line or taken from a hand-made file under the folder, and then makes, checks and stores
 * them as one SFS archive. The TzMbArchive constructor scans the folder and parses recipes through
 * MbParseRecipe; Build runs MbMakeMember for every entry over several threads; Store writes the
 * result; WriteDepFile lists the inputs for the build system. Member names are matched
 * case-insensitively through Lower. The generator registry is consulted both when parsing a recipe
 * and when making a member. MbContactSheet draws decoded pictures into one PNG with cairo.
 */
#include "mbArchive.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Core/zStrings.h"
#include "Resources/zSFS.h"
#include "mbEncode.h"
#include "mbPaint.h"

namespace fs = std::filesystem;

namespace {

// Folds ASCII letters only, so bytes of UTF-8 text in other scripts pass unchanged. This is the
// key used for case-insensitive member matching and for seeds.
std::string Lower(std::string aText) {
  for (char& c : aText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return aText;
}

// Splits on spaces, tabs and CR. A token starting with a quote runs to the next quote, taken
// verbatim with no escapes. For example, "Big Door.png" paint size=64 gives the tokens Big
// Door.png, paint and size=64.
std::vector<std::string> Tokens(const std::string& aLine, const std::string& aOrigin) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < aLine.size()) {
    while (i < aLine.size() && (aLine[i] == ' ' || aLine[i] == '\t' || aLine[i] == '\r')) ++i;
    if (i >= aLine.size()) break;
    std::string tok;
    if (aLine[i] == '"') {  // quoted member names may hold spaces
      const size_t end = aLine.find('"', i + 1);
      if (end == std::string::npos) throw std::runtime_error(aOrigin + ": unclosed quote");
      tok = aLine.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < aLine.size() && aLine[i] != ' ' && aLine[i] != '\t' && aLine[i] != '\r') tok += aLine[i++];
    }
    out.push_back(tok);
  }
  return out;
}

// "Step{0..3}.wav" → Step0.wav … Step3.wav with their indices.
std::vector<std::pair<std::string, int>> Expand(const std::string& aName, const std::string& aOrigin) {
  // A name with no brace is one member with index 0.
  const size_t open = aName.find('{');
  if (open == std::string::npos) return {{aName, 0}};
  const size_t dots = aName.find("..", open), close = aName.find('}', open);
  if (dots == std::string::npos || close == std::string::npos || dots > close)
    throw std::runtime_error(aOrigin + ": bad range in " + aName);
  const std::string a = aName.substr(open + 1, dots - open - 1), b = aName.substr(dots + 2, close - dots - 2);
  const auto first = TryStrToInt(FromUtf8(a)), last = TryStrToInt(FromUtf8(b));
  // The range must ascend and span at most 1000 names; for example, {5..3} or {0..1000} throws.
  if (!first || !last || *last < *first || *last - *first > 999) throw std::runtime_error(aOrigin + ": bad range in " + aName);
  // The zero padding follows the text of the first bound, so {1..12} gives 1 to 12 and {01..12}
  // gives 01 to 12.
  const size_t width = a.size();  // "{01..06}" keeps two digits
  std::vector<std::pair<std::string, int>> out;
  for (int64_t k = *first; k <= *last; ++k) {
    std::string num = std::to_string(k);
    while (num.size() < width) num = "0" + num;
    // The rest of the name is expanded recursively, so several ranges multiply, and each name
    // keeps the index of its first range. For example, A{1..2}_{0..1}.png gives A1_0.png and
    // A1_1.png with index 1, then A2_0.png and A2_1.png with index 2.
    for (auto& [name, index] : Expand(aName.substr(close + 1), aOrigin))
      out.emplace_back(aName.substr(0, open) + num + name, static_cast<int>(k));
  }
  return out;
}

// "436x299" → 436, 299.
void ParseSize(const std::string& aText, int& aWidth, int& aHeight, const std::string& aWhere) {
  // Without an "x", both sides are nullopt and the same error is thrown as for bad numbers. Each
  // side must be within 1..4096.
  const size_t x = aText.find('x');
  const auto w = x == std::string::npos ? std::nullopt : TryStrToInt(FromUtf8(aText.substr(0, x)));
  const auto h = x == std::string::npos ? std::nullopt : TryStrToInt(FromUtf8(aText.substr(x + 1)));
  if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096) throw std::runtime_error(aWhere + ": expected WIDTHxHEIGHT, got " + aText);
  aWidth = static_cast<int>(*w);
  aHeight = static_cast<int>(*h);
}

// "436x299:20" → cells of 436 × 299, at least 20 of them.
void ParseCells(const std::string& aText, TzMbJob& aJob, const std::string& aWhere) {
  // The size part goes through ParseSize, so the cell size has the same 1..4096 limits; the count
  // must also be within 1..4096.
  const size_t colon = aText.find(':');
  if (colon == std::string::npos) throw std::runtime_error(aWhere + ": expected cells=WIDTHxHEIGHT:COUNT, got " + aText);
  ParseSize(aText.substr(0, colon), aJob.CellWidth, aJob.CellHeight, aWhere);
  const auto n = TryStrToInt(FromUtf8(aText.substr(colon + 1)));
  if (!n || *n < 1 || *n > 4096) throw std::runtime_error(aWhere + ": expected a cell count, got " + aText);
  aJob.MinCells = static_cast<int>(*n);
}

// A picture against its recipe line: exact size, or whole cells and enough of them.
void CheckGeometry(const TzMbJob& aJob, const std::string& aMember, const std::vector<uint8_t>& aBytes) {
  // A zero ExpectWidth or CellWidth means the recipe set no expect= or cells=. With neither set,
  // the bytes are not even required to be a picture.
  if (!aJob.ExpectWidth && !aJob.CellWidth) return;
  int w = 0, h = 0;
  if (!MbPictureSize(aBytes, w, h)) throw std::runtime_error(aJob.Recipe + ": " + aMember + " is not a picture");
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  if (aJob.ExpectWidth && (w != aJob.ExpectWidth || h != aJob.ExpectHeight))
    throw std::runtime_error(aJob.Recipe + ": " + aMember + " is " + size + ", expected " + std::to_string(aJob.ExpectWidth) + "x" +
                             std::to_string(aJob.ExpectHeight));
  if (!aJob.CellWidth) return;
  const std::string cell = std::to_string(aJob.CellWidth) + "x" + std::to_string(aJob.CellHeight);
  // For example, with cells=100x50:6, a 300x100 picture has 3 × 2 = 6 cells and passes; 300x120
  // throws because 120 is not a multiple of 50; 200x100 has 4 cells and throws for too few.
  if (w % aJob.CellWidth || h % aJob.CellHeight)
    throw std::runtime_error(aJob.Recipe + ": " + aMember + " is " + size + ", not a whole grid of " + cell + " cells");
  const int cells = (w / aJob.CellWidth) * (h / aJob.CellHeight);
  if (cells < aJob.MinCells)
    throw std::runtime_error(aJob.Recipe + ": " + aMember + " is " + size + ": " + std::to_string(cells) + " cells of " + cell +
                             ", needs at least " + std::to_string(aJob.MinCells));
}

bool IsMemberNameSafe(const std::string& aMember) { return SFSMemberNameIsSafe(FromUtf8(aMember)); }

}  // namespace

bool MbIsSafeMember(const std::string& aMember) { return IsMemberNameSafe(aMember); }

// Reads the whole file into memory as raw bytes.
std::vector<uint8_t> MbReadFile(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + aPath);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only a dot after the last backslash counts, because member paths are joined with backslashes.
// For example, "Sfx\a.b\Step" gives "", and "Door.PNG" gives ".png".
std::string MbExtension(const std::string& aMember) {
  const size_t dot = aMember.find_last_of('.');
  const size_t sep = aMember.find_last_of('\\');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
  return Lower(aMember.substr(dot));
}

// These are formats compressed in themselves. Store gives the writer the negation of this result
// for each member.
bool MbStoredRaw(const std::string& aMember) {
  const std::string ext = MbExtension(aMember);
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".mp3" || ext == ".ogg";
}

// Each line reads "MEMBER GENERATOR key=value ...". A '#' cuts the line before tokenizing, even
// inside quotes. The generator must already be registered when the recipe is parsed. The keys
// expect and cells are taken here, and every other key goes into Params for the generator.
std::vector<TzMbJob> MbParseRecipe(const std::string& aText, const std::string& aOrigin) {
  std::vector<TzMbJob> jobs;
  std::istringstream in(aText);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = aOrigin + ":" + std::to_string(lineNo);
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    const std::vector<std::string> tok = Tokens(line, where);
    if (tok.empty()) continue;
    if (tok.size() < 2) throw std::runtime_error(where + ": expected a member name and a generator");
    // One base job holds the settings that every name expanded from this line shares.
    TzMbJob base;
    base.Generator = tok[1];
    base.Recipe = where;
    if (!MbRegistry().count(base.Generator)) throw std::runtime_error(where + ": unknown generator " + base.Generator);
    for (size_t i = 2; i < tok.size(); ++i) {
      const size_t eq = tok[i].find('=');
      if (eq == std::string::npos || eq == 0) throw std::runtime_error(where + ": expected key=value, got " + tok[i]);
      const std::string key = tok[i].substr(0, eq), value = tok[i].substr(eq + 1);
      if (key == "expect") ParseSize(value, base.ExpectWidth, base.ExpectHeight, where);
      else if (key == "cells") ParseCells(value, base, where);
      else base.Params.Set(key, value);
    }
    for (auto& [member, index] : Expand(tok[0], where)) {
      if (!IsMemberNameSafe(member)) throw std::runtime_error(where + ": unsafe member name " + member);
      TzMbJob job = base;
      job.Member = member;
      job.Variant = index;
      // The seed hashes the lower-cased name, so each expanded member gets its own seed and a
      // change of letter case keeps the output. A seed parameter is multiplied by a fixed constant
      // and XORed in.
      job.Seed = MbHash(Lower(member)) ^ (static_cast<uint64_t>(base.Params.Int("seed", 0)) * 0x2545F4914F6CDD1Dull);
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

TzMbArchive::TzMbArchive(const fs::path& aDir) : fName(aDir.filename().string()) {
  if (!fs::is_directory(aDir)) throw std::runtime_error("not a folder: " + aDir.string());
  std::map<std::string, TzMbEntry> byName;  // lower-case member → entry
  std::vector<fs::path> recipes, sources;
  // Any entry whose name starts with a dot is skipped, and a folder of that kind is not entered.
  for (auto it = fs::recursive_directory_iterator(aDir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string leaf = it->path().filename().string();
    if (!leaf.empty() && leaf[0] == '.') {  // editor and VCS leftovers
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    // Recipes, rigs and layout.txt are recognized only at the archive's top level; files with the
    // same names deeper down become ordinary source members.
    const bool top = it->path().parent_path() == aDir;
    if (it->path().extension() == ".recipe" && top) recipes.push_back(it->path());
    else if (it->path().extension() == ".rig" && top) fRigs.push_back(it->path());  // read by the rig generator
    else if (leaf == "layout.txt" && top) fLayoutFile = it->path();  // read by the sector painters
    else sources.push_back(it->path());
  }
  // Sorting fixes the order in which recipes are read, and with it which line a "made twice" error
  // names.
  std::sort(recipes.begin(), recipes.end());
  std::sort(sources.begin(), sources.end());
  if (!fLayoutFile.empty()) fLayout = MbReadLayout(aDir);
  fRecipes = recipes;
  for (const fs::path& recipe : recipes) {
    std::ifstream in(recipe, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (TzMbJob& job : MbParseRecipe(text.str(), fName + "/" + recipe.filename().string())) {
      job.Dir = aDir.string();
      const std::string key = Lower(job.Member);
      // Duplicates are found case-insensitively across all recipes, so a.png and A.PNG in two
      // recipes throw.
      if (byName.count(key)) throw std::runtime_error(job.Recipe + ": " + job.Member + " is made twice");
      TzMbEntry e;
      e.Member = job.Member;
      e.Job = std::move(job);
      byName.emplace(key, std::move(e));
    }
  }
  for (const fs::path& src : sources) {
    std::string member;
    // The relative path is joined with backslashes, so Sub/x.png becomes the member Sub\x.png.
    for (const auto& part : fs::relative(src, aDir)) {
      if (!member.empty()) member += '\\';
      member += part.string();
    }
    if (!IsMemberNameSafe(member)) throw std::runtime_error("unsafe source file name: " + src.string());
    // operator[] creates an entry with a default job when no recipe names this file; such an entry
    // has no expect= or cells= to check against.
    TzMbEntry& e = byName[Lower(member)];
    // A hand-made file replaces the generator; the recipe's spelling of the name is kept so
    // the game's names stay as they are.
    if (e.Member.empty()) e.Member = member;
    e.Source = src;
  }
  // The map's order is by lower-cased bytes, so the entries are sorted again with CompareText,
  // which is the order Store writes them in.
  for (auto& [key, entry] : byName) fEntries.push_back(std::move(entry));
  std::sort(fEntries.begin(), fEntries.end(), [](const TzMbEntry& a, const TzMbEntry& b) {
    return CompareText(FromUtf8(a.Member), FromUtf8(b.Member)) < 0;
  });
}

std::vector<uint8_t> MbMakeMember(const TzMbEntry& aEntry) {
  const TzMbJob& job = aEntry.Job;
  // A source file takes precedence over a generator. Its geometry is still checked against any
  // expect= or cells= from the recipe line that names it.
  if (!aEntry.Source.empty()) {
    const std::string ext = MbExtension(aEntry.Member), file = aEntry.Source.string();
    // The game picks its decoder by the extension and knows ".jpg" only.
    if (ext == ".jpeg") throw std::runtime_error(file + ": the game does not read .jpeg; name it .jpg");
    std::vector<uint8_t> bytes = MbReadFile(file);
    // A PNG source is rewritten through MbPlainPng before its size is checked.
    if (ext == ".png") bytes = MbPlainPng(bytes, file);
    CheckGeometry(job, file, bytes);
    return bytes;
  }
  const TzMbGenerator& gen = MbRegistry().at(job.Generator);
  const std::string ext = MbExtension(job.Member);
  std::vector<uint8_t> out;
  // A generator that has no Picture function is called through Sound. The member's extension must
  // suit that kind, or the call throws.
  if (gen.Picture) {
    TzMbImage img = gen.Picture(job);
    if (ext == ".png") out = MbEncodePng(img);
    else if (ext == ".jpg" || ext == ".jpeg") out = MbEncodeJpeg(img, job.Params.Int("quality", 90));
    else throw std::runtime_error(job.Recipe + ": a picture must be .png or .jpg: " + job.Member);
  } else {
    TzMbAudio audio = gen.Sound(job);
    // A peak parameter overrides the audio's own PeakDb. The default bitrate is 128 kbps for two
    // channels and 96 kbps otherwise.
    MbNormalise(audio, job.Params.Num("peak", audio.PeakDb));
    if (ext == ".wav") out = MbEncodeWav(audio);
    else if (ext == ".mp3") out = MbEncodeMp3(audio, job.Params.Int("kbps", audio.Channels == 2 ? 128 : 96));
    else throw std::runtime_error(job.Recipe + ": a sound must be .wav or .mp3: " + job.Member);
  }
  CheckGeometry(job, job.Member, out);
  // This check comes after encoding because quality, kbps and peak are read only there; an earlier
  // check would report them as unknown.
  const std::vector<std::string> unused = job.Params.Unused();
  if (!unused.empty()) throw std::runtime_error(job.Recipe + ": unknown parameter " + unused.front() + " for " + job.Generator);
  return out;
}

// Result i holds the bytes of fEntries[i]. Ordering by cost only changes which thread makes what.
std::vector<std::vector<uint8_t>> TzMbArchive::Build(int aThreads) const {
  std::vector<std::vector<uint8_t>> bytes(fEntries.size());
  // Slow generators first so the threads finish together.
  std::vector<size_t> order(fEntries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A hand-made file costs 0. The stable sort keeps entries of equal cost in name order.
  auto cost = [&](size_t i) {
    const TzMbEntry& e = fEntries[i];
    return e.Source.empty() ? MbRegistry().at(e.Job.Generator).Cost : 0.0;
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cost(a) > cost(b); });
  std::atomic<size_t> next{0};
  std::mutex errorLock;
  std::string error;
  auto worker = [&]() {
    for (;;) {
      // The atomic counter hands each index to exactly one thread, and no lock is needed because
      // each thread writes only its own slot.
      const size_t k = next++;
      if (k >= order.size()) return;
      const size_t i = order[k];
      try {
        bytes[i] = MbMakeMember(fEntries[i]);
      } catch (const std::exception& ex) {
        std::lock_guard<std::mutex> lock(errorLock);
        // Only the first error is kept. The other threads go on with the remaining members, and
        // the error is thrown after every thread has joined.
        if (error.empty()) error = fName + ":" + fEntries[i].Member + ": " + ex.what();
      }
    }
  };
  std::vector<std::thread> threads;
  // The calling thread is one of the workers, so aThreads - 1 extra threads are started; any value
  // below 1 means a single thread.
  for (int t = 1; t < std::max(1, aThreads); ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  if (!error.empty()) throw std::runtime_error(error);
  // The layout check needs every member's bytes, so it runs only after a fully successful build.
  if (fLayout) {
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> members;
    for (size_t i = 0; i < fEntries.size(); ++i) members.emplace_back(fEntries[i].Member, &bytes[i]);
    MbCheckLayoutMembers(*fLayout, members);
  }
  return bytes;
}

void TzMbArchive::Store(const fs::path& aOutFile, int aThreads) const {
  std::vector<std::vector<uint8_t>> bytes = Build(aThreads);
  TzSFS_Writer writer;
  for (size_t i = 0; i < fEntries.size(); ++i) {
    // The bytes are moved into the stream, so each built buffer is given up once it has been
    // added.
    TzMemoryStream data(std::move(bytes[i]));
    if (!writer.AddFile(FromUtf8(fEntries[i].Member), !MbStoredRaw(fEntries[i].Member), false, data))
      throw std::runtime_error(fName + ": duplicate member " + fEntries[i].Member);
  }
  // A bare file name has no parent path, and creating an empty path would fail.
  if (aOutFile.has_parent_path()) fs::create_directories(aOutFile.parent_path());  // "out.sfs" lies in the current folder
  writer.StoreToFile(FromUtf8(aOutFile.string()));
}

// Writes a make-style rule naming the output and every input: recipes, rigs, layout.txt, source
// files, and the files a generator lists. The set removes duplicates and sorts the list.
void TzMbArchive::WriteDepFile(const fs::path& aDepFile, const fs::path& aOutFile) const {
  std::set<std::string> inputs;
  for (const fs::path& r : fRecipes) inputs.insert(fs::absolute(r).string());
  for (const fs::path& r : fRigs) inputs.insert(fs::absolute(r).string());
  if (!fLayoutFile.empty()) inputs.insert(fs::absolute(fLayoutFile).string());
  for (const TzMbEntry& e : fEntries) {
    if (!e.Source.empty()) inputs.insert(fs::absolute(e.Source).string());
    else
      for (const std::string& f : MbRegistry().at(e.Job.Generator).Files) {
        // Built through a compiler cache, a generator's own path may be relative to the folder
        // it was compiled in; the build reads it relative to another, so name it in full.
        const fs::path file(f);
        // VORLAN_MEDIABUILD_DIR has to be defined when this file is compiled.
        inputs.insert(file.is_absolute() ? f : (fs::path(VORLAN_MEDIABUILD_DIR) / file.filename()).string());
      }
  }
  auto escape = [](const std::string& aPath) {
    std::string out;
    for (char c : aPath) {
      if (c == ' ' || c == '#' || c == '\\') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string text = escape(fs::absolute(aOutFile).string()) + ":";
  for (const std::string& f : inputs) text += " \\\n  " + escape(f);
  text += "\n";
  std::ofstream out(aDepFile, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + aDepFile.string());
}

void MbContactSheet(const std::vector<std::string>& aNames, const std::vector<std::vector<uint8_t>>& aBytes,
                    const std::string& aTitle, const fs::path& aOutFile) {
  std::vector<std::pair<std::string, TzMbImage>> pictures;
  // Bytes that do not decode as a picture are dropped without an error, and the title counts only
  // the pictures that were drawn.
  for (size_t i = 0; i < aNames.size(); ++i) {
    TzMbImage img;
    if (MbDecodePicture(aBytes[i], img)) pictures.emplace_back(aNames[i], std::move(img));
  }
  const int cell = 256, label = 36, cols = 4;
  // The sheet has at least one row. For example, five pictures give two rows and a 1024 × 624
  // sheet (40 + 2 × 292); none at all give 1024 × 332.
  const int rows = std::max<int>(1, static_cast<int>((pictures.size() + cols - 1) / cols));
  const int header = 40;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell, header + rows * (cell + label));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_font_size(cr, 20);
  cairo_move_to(cr, 10, 28);
  cairo_show_text(cr, (aTitle + " (" + std::to_string(pictures.size()) + " pictures)").c_str());
  cairo_set_font_size(cr, 12);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const TzMbImage& img = pictures[i].second;
    // For example, picture 5 lands in column 1 of row 1, at x 256 and y 40 + 292 = 332.
    const int cx = static_cast<int>(i % cols) * cell, cy = header + static_cast<int>(i / cols) * (cell + label);
    // Checkerboard so transparency shows.
    for (int y = 0; y < cell; y += 16)
      for (int x = 0; x < cell; x += 16) {
        // The 16-pixel squares alternate between greys 0.3 and 0.4.
        const double g = ((x + y) / 16) % 2 ? 0.3 : 0.4;
        cairo_set_source_rgb(cr, g, g, g);
        cairo_rectangle(cr, cx + x, cy + y, 16, 16);
        cairo_fill(cr);
      }
    cairo_surface_t* pic = MbSurfaceOf(img);
    // Small pictures are enlarged too, so a 64-pixel spark can be judged.
    const double scale = std::min(static_cast<double>(cell - 8) / img.Width, static_cast<double>(cell - 8) / img.Height);
    cairo_save(cr);
    cairo_translate(cr, cx + (cell - img.Width * scale) / 2, cy + (cell - img.Height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pic);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, cx + 6, cy + cell + 15);
    cairo_show_text(cr, pictures[i].first.c_str());
    cairo_move_to(cr, cx + 6, cy + cell + 30);
    cairo_show_text(cr, (std::to_string(img.Width) + " x " + std::to_string(img.Height) + (img.HasAlpha ? " RGBA" : " RGB")).c_str());
  }
  cairo_destroy(cr);
  // The surface is released before the status is tested, so a failed write throws without leaking
  // the surface.
  const cairo_status_t st = cairo_surface_write_to_png(surface, aOutFile.string().c_str());
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + aOutFile.string());
}
