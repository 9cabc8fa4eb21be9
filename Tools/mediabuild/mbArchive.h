// One archive folder of Content/: its recipes, its source files and the members they make.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mbCommon.h"
#include "mbLayout.h"

struct TzMbEntry {
  std::string Member;                // member name with backslashes
  std::filesystem::path Source;      // a file of the folder, or empty
  TzMbJob Job;                       // the generator run when there is no source
};

class TzMbArchive {
 public:
  // Reads the recipes (*.recipe) and lists the source files of aDir. Throws std::runtime_error
  // on a bad recipe line, an unknown generator or two recipes making the same member.
  explicit TzMbArchive(const std::filesystem::path& aDir);

  const std::string& Name() const { return fName; }
  // In member order (case-insensitive), sources replacing generators of the same name.
  const std::vector<TzMbEntry>& Entries() const { return fEntries; }
  // The sector layout of the folder, when it has one.
  const std::optional<TzMbLayout>& Layout() const { return fLayout; }

  // The bytes of every member, made with up to aThreads threads.
  std::vector<std::vector<uint8_t>> Build(int aThreads) const;
  // Writes the archive with the engine's writer (temporary file + rename).
  void Store(const std::filesystem::path& aOutFile, int aThreads) const;
  // Make-style dependency file for aOutFile: the recipes, the source files and the generators'
  // own source files.
  void WriteDepFile(const std::filesystem::path& aDepFile, const std::filesystem::path& aOutFile) const;

 private:
  std::string fName;
  std::vector<TzMbEntry> fEntries;
  std::vector<std::filesystem::path> fRecipes;
  std::vector<std::filesystem::path> fRigs;  // character rigs: sources, not members
  std::filesystem::path fLayoutFile;          // a sector's layout.txt: a source, not a member
  std::optional<TzMbLayout> fLayout;
};

// Bytes of one member: read from its source file or generated and encoded by extension.
std::vector<uint8_t> MbMakeMember(const TzMbEntry& aEntry);
// True for members stored raw because they are compressed already.
bool MbStoredRaw(const std::string& aMember);
// Lower-case ASCII extension with the dot, ".wav".
std::string MbExtension(const std::string& aMember);
// Parses one recipe text; aOrigin names it in messages.
std::vector<TzMbJob> MbParseRecipe(const std::string& aText, const std::string& aOrigin);
// Renders every picture among aNames/aBytes into a labelled grid and writes a PNG.
void MbContactSheet(const std::vector<std::string>& aNames, const std::vector<std::vector<uint8_t>>& aBytes,
                    const std::string& aTitle, const std::filesystem::path& aOutFile);
