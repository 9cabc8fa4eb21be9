// langbuild: turns a translation source (Content/Lang/<Language>.txt) into the game's language
// tables, and lists the game's Russian texts that have no translation yet.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "lbSource.h"

namespace {

namespace fs = std::filesystem;

// The texts' own language: its table maps every text to itself, so choosing it in the
// settings switches back from a translation.
constexpr char kOriginalLanguage[] = "Russian";

// Prints the three commands and returns 2, so a malformed command line gives a different exit code
// from a failed build or check, which return 1.
int Usage() {
  std::fprintf(stderr,
               "usage: langbuild build SOURCE OUT.lng     the source's translations as a language table\n"
               "       langbuild original SOURCE OUT.lng  every text of the source as itself (the %s table)\n"
               "       langbuild check SOURCE REPO_DIR    list the Russian texts of the code without a translation\n",
               kOriginalLanguage);
  return 2;
}

// Writes each line to stderr and returns true only when there were none; callers use the one call
// both to show problems and to decide success.
bool Report(const std::vector<std::string>& aLines) {
  for (const std::string& line : aLines) std::fprintf(stderr, "%s\n", line.c_str());
  return aLines.empty();
}

// Parse errors come first, then CheckLangSource's findings, so the output follows the order in
// which the source was read and then checked.
std::vector<std::string> SourceErrors(const TzLangSource& aSource) {
  std::vector<std::string> errors = aSource.Errors;
  const std::vector<std::string> checks = CheckLangSource(aSource);
  errors.insert(errors.end(), checks.begin(), checks.end());
  return errors;
}

// No table is written while the source has any error. Both tables are filled in one pass and
// aOriginal picks which one is saved. A failure to create the folder is held in ec and not
// reported here; it surfaces as the exception from SaveToFile.
int Build(const fs::path& aSource, const fs::path& aOut, bool aOriginal) {
  const TzLangSource source = LoadLangSource(aSource);
  if (!Report(SourceErrors(source))) return 1;
  TzLanguage translated, original;
  FillTables(source, translated, original);
  std::error_code ec;
  fs::create_directories(aOut.parent_path(), ec);
  try {
    (aOriginal ? original : translated).SaveToFile(FromUtf8(aOut.string()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// Unlike Build, this does not stop at source errors: ScanTree appends its own errors to the same
// list and the missing translations follow, so one run lists everything.
int Check(const fs::path& aSource, const fs::path& aRepo) {
  const TzLangSource source = LoadLangSource(aSource);
  std::vector<std::string> errors = SourceErrors(source);
  const std::vector<TzFoundText> texts = ScanTree(aRepo, GameTextFolders(), errors);
  const std::vector<std::string> missing = MissingEnglish(texts, source);
  errors.insert(errors.end(), missing.begin(), missing.end());
  return Report(errors) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command takes exactly two operands: argv[2] is the source, and argv[3] is the output
  // table or the repository folder.
  if (argc != 4) return Usage();
  const std::string command = argv[1];
  if (command == "build" || command == "original") return Build(argv[2], argv[3], command == "original");
  if (command == "check") return Check(argv[2], argv[3]);
  return Usage();
}
