/*
 * Walks C++ source one character at a time, collecting string literals and joining adjacent ones
 * as the compiler does. It keeps each joined text that holds a Cyrillic letter, together with its
 * file and first line. TzScanner::Run dispatches on comments, identifiers (which may be literal
 * prefixes), numbers and quotes. Literal adds each decoded string to the open group, and
 * identifiers, numbers, character literals and other non-blank characters close the group through
 * EndGroup. Errors for unreadable literals go to the caller's list. ScanTree gathers .cpp and .h
 * files below the given folders, sorts them and feeds each one to ScanSource.
 */
#include "lbScan.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "Core/zStrings.h"
#include "lbEscapes.h"

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsStringPrefix(std::string_view aIdent) {
  // Checked only when a quote follows at once, so an identifier such as u8 or LR followed by '"'
  // starts a literal.
  static const std::string_view kPrefixes[] = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
  return std::find(std::begin(kPrefixes), std::end(kPrefixes), aIdent) != std::end(kPrefixes);
}

class TzScanner {
 public:
  TzScanner(std::string_view aSource, const std::string& aFile, std::vector<std::string>& aErrors)
      : fSrc(aSource), fFile(aFile), fErrors(aErrors) {}

  std::vector<TzFoundText> Run() {
    while (fPos < fSrc.size()) {
      const char c = fSrc[fPos];
      if (c == '/' && Peek(1) == '/') {
        SkipLineComment();
      } else if (c == '/' && Peek(1) == '*') {
        SkipBlockComment();
      } else if (IsIdentStart(c)) {
        const size_t start = fPos;
        while (fPos < fSrc.size() && IsIdentChar(fSrc[fPos])) ++fPos;
        const std::string_view ident = fSrc.substr(start, fPos - start);
        // The prefix is already consumed here; a final R marks a raw literal. Any other identifier
        // between two literals, such as a macro name, splits them into separate groups.
        if (IsStringPrefix(ident) && fPos < fSrc.size() && (fSrc[fPos] == '"' || fSrc[fPos] == '\''))
          Literal(ident.back() == 'R');
        else
          EndGroup();
      } else if (c >= '0' && c <= '9') {
        // A number with its digit separators (1'000) and suffixes.
        while (fPos < fSrc.size() && (IsIdentChar(fSrc[fPos]) || fSrc[fPos] == '.' || fSrc[fPos] == '\'')) ++fPos;
        EndGroup();
      } else if (c == '"' || c == '\'') {
        Literal(false);
      } else {
        // Only Advance, block comments and raw bodies add to fLine. A line comment stops before
        // its '\n', and a '\n' that ends a line is reached through Advance.
        Advance(1);
      }
    }
    EndGroup();
    return std::move(fFound);
  }

 private:
  // Returns '\0' past the end, so a '/' as the last character is not taken for a comment start.
  char Peek(size_t aAhead) const { return fPos + aAhead < fSrc.size() ? fSrc[fPos + aAhead] : '\0'; }

  void Advance(size_t aCount) {
    for (size_t i = 0; i < aCount && fPos < fSrc.size(); ++i, ++fPos) {
      if (fSrc[fPos] == '\n') ++fLine;
      // Anything but blanks and comments between two literals ends the joined text.
      if (!IsSpace(fSrc[fPos])) EndGroup();
    }
  }

  void SkipLineComment() {
    while (fPos < fSrc.size() && fSrc[fPos] != '\n') ++fPos;
  }

  void SkipBlockComment() {
    const size_t end = fSrc.find("*/", fPos + 2);
    const size_t stop = end == std::string_view::npos ? fSrc.size() : end + 2;
    fLine += static_cast<int>(std::count(fSrc.begin() + fPos, fSrc.begin() + stop, '\n'));
    fPos = stop;
  }

  // At the opening quote (fPos); a prefix, if any, is already consumed.
  void Literal(bool aRaw) {
    const char quote = fSrc[fPos];
    // The line is taken before the body is read, so a multi-line raw literal reports the line
    // where it starts.
    const int line = fLine;
    std::optional<TzString> value = aRaw && quote == '"' ? RawBody() : QuotedBody(quote);
    if (!value) return;
    // Character literals are decoded only so their errors get reported. They then split texts, so
    // in "a" 'b' "c" the two strings are not joined.
    if (quote == '\'') {  // a character, never part of a text
      EndGroup();
      return;
    }
    // The group's line is the line of its first piece.
    if (!fGroup) fGroup = TzFoundText{TzString(), fFile, line};
    fGroup->Text += *value;
  }

  std::optional<TzString> QuotedBody(char aQuote) {
    const int line = fLine;
    size_t i = fPos + 1;
    while (i < fSrc.size() && fSrc[i] != aQuote && fSrc[i] != '\n') i += fSrc[i] == '\\' ? 2 : 1;
    if (i >= fSrc.size() || fSrc[i] != aQuote) {
      Error(line, "an unterminated literal");
      fPos = std::min(i, fSrc.size());
      return std::nullopt;
    }
    const std::string_view body = fSrc.substr(fPos + 1, i - fPos - 1);
    fPos = i + 1;
    TzString text;
    std::string error;
    if (!DecodeEscapes(body, text, error)) {
      Error(line, error);
      return std::nullopt;
    }
    return text;
  }

  std::optional<TzString> RawBody() {
    const int line = fLine;
    const size_t open = fSrc.find('(', fPos + 1);
    if (open == std::string_view::npos) {
      Error(line, "an unterminated raw literal");
      fPos = fSrc.size();
      return std::nullopt;
    }
    // The delimiter is whatever stands between the quote and '(': for R"xy(...)xy" the closing is
    // )xy".
    const std::string closing = ")" + std::string(fSrc.substr(fPos + 1, open - fPos - 1)) + "\"";
    const size_t close = fSrc.find(closing, open + 1);
    if (close == std::string_view::npos) {
      Error(line, "an unterminated raw literal");
      fPos = fSrc.size();
      return std::nullopt;
    }
    const std::string_view body = fSrc.substr(open + 1, close - open - 1);
    // Raw bodies may span lines, so their newlines are added to fLine here.
    fLine += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
    fPos = close + closing.size();
    if (!IsValidUtf8(body)) {
      Error(line, "malformed UTF-8");
      return std::nullopt;
    }
    return FromUtf8(body);
  }

  void EndGroup() {
    // Groups without a Cyrillic letter are dropped.
    if (fGroup && HasCyrillic(fGroup->Text)) fFound.push_back(std::move(*fGroup));
    fGroup.reset();
  }

  void Error(int aLine, const std::string& aWhat) { fErrors.push_back(fFile + ":" + std::to_string(aLine) + ": " + aWhat); }

  std::string_view fSrc;
  std::string fFile;
  std::vector<std::string>& fErrors;
  size_t fPos = 0;
  int fLine = 1;
  std::optional<TzFoundText> fGroup;
  std::vector<TzFoundText> fFound;
};

}  // namespace

bool HasCyrillic(const TzString& aText) {
  // The Cyrillic block U+0400..U+04FF: 'Ж' (U+0416) matches, while Latin letters and digits do
  // not.
  return std::any_of(aText.begin(), aText.end(), [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; });
}

const std::vector<std::string>& GameTextFolders() {
  static const std::vector<std::string> kFolders = {"Engine", "Game", "PCInfo"};
  return kFolders;
}

std::vector<TzFoundText> ScanSource(std::string_view aSource, const std::string& aFileName,
                                    std::vector<std::string>& aErrors) {
  return TzScanner(aSource, aFileName, aErrors).Run();
}

std::vector<TzFoundText> ScanTree(const std::filesystem::path& aRoot, const std::vector<std::string>& aFolders,
                                  std::vector<std::string>& aErrors) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const std::string& folder : aFolders) {
    std::error_code ec;
    // The error_code form does not throw. An error such as a missing folder ends the walk of that
    // folder, is reported, and the remaining folders are still scanned.
    for (fs::recursive_directory_iterator it(aRoot / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
    }
    if (ec) aErrors.push_back((aRoot / folder).string() + ": " + ec.message());
  }
  // Sorting gives the same order on every run, whatever order the directory iterator returns.
  std::sort(files.begin(), files.end());
  std::vector<TzFoundText> found;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    // Names are relative to aRoot, which is what the error messages and found texts show.
    std::vector<TzFoundText> texts = ScanSource(source, file.lexically_relative(aRoot).string(), aErrors);
    found.insert(found.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
  }
  return found;
}
