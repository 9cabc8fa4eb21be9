// sfs: the command-line tool for ".sfs" archives, built on the engine's reader and writer.
//   sfs list ARCHIVE
//   sfs extract ARCHIVE DIR [MEMBER...]
//   sfs pack DIR ARCHIVE [--compress]
//   sfs add ARCHIVE MEMBER FILE
//   sfs cat ARCHIVE MEMBER
// Errors print one line to stderr and exit with 1; a wrong command line exits with 2.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Platform/zpFiles.h"
#include "Resources/zSFS.h"

namespace fs = std::filesystem;

namespace {

class TzToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* const kUsage =
    "usage: sfs list ARCHIVE\n"
    "       sfs extract ARCHIVE DIR [MEMBER...]\n"
    "       sfs pack DIR ARCHIVE [--compress]\n"
    "       sfs add ARCHIVE MEMBER FILE\n"
    "       sfs cat ARCHIVE MEMBER\n";

std::string Quoted(const std::string& aText) { return "\"" + aText + "\""; }

// Members are named with backslashes; "/" typed on the command line means the same.
TzString MemberArg(const std::string& aArg) {
  TzString name = FromUtf8(aArg);
  for (char16_t& c : name)
    if (c == u'/') c = u'\\';
  return name;
}

// An open archive: the file stream and its reader.
struct TzOpenArchive {
  // Members are destroyed in reverse order, so Reader goes before the Stream it was built on.
  std::unique_ptr<TzFileStream> Stream;
  std::unique_ptr<TzSFS_Reader> Reader;
};

// Missing paths and folders are turned away first as "no such file"; any status error counts as
// not a file. The two try blocks keep the messages apart: a failed open gives "cannot open
// archive", and a reader that rejects the stream's contents gives "bad archive".
TzOpenArchive OpenArchive(const std::string& aPath) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(aPath), ec)) throw TzToolError("cannot open archive " + Quoted(aPath) + ": no such file");
  TzOpenArchive a;
  try {
    a.Stream = std::make_unique<TzFileStream>(FromUtf8(aPath), fmOpenRead);
  } catch (const EzError& e) {
    throw TzToolError("cannot open archive " + Quoted(aPath) + ": " + e.what());
  }
  try {
    a.Reader = std::make_unique<TzSFS_Reader>(*a.Stream);
  } catch (const EzError& e) {
    throw TzToolError("bad archive " + Quoted(aPath) + ": " + e.what());
  }
  return a;
}

// A false return from ReadFile means the name is absent, and an EzError means the read itself
// failed. Both become a TzToolError that names the archive. Callers then take the member's bytes
// from FileData().
void ReadMember(TzSFS_Reader& aReader, const TzString& aName, const std::string& aArchive) {
  bool found = false;
  try {
    found = aReader.ReadFile(aName);
  } catch (const EzError& e) {
    throw TzToolError(std::string(e.what()) + " in " + Quoted(aArchive));
  }
  if (!found) throw TzToolError("no member " + Quoted(ToUtf8(aName)) + " in " + Quoted(aArchive));
}

// Prints one line per member in the order Files() gives: size, 'z' if compressed or '-' if not,
// then the backslash name, e.g. "1024 z data\a.png". It returns 1 when standard output has failed
// by the time of the flush.
int List(const std::string& aArchive) {
  TzOpenArchive a = OpenArchive(aArchive);
  for (const auto& e : a.Reader->Files())
    std::cout << e.Value.FileSize << ' ' << (e.Value.FileCompress ? 'z' : '-') << ' ' << ToUtf8(e.Key) << '\n';
  std::cout.flush();
  return std::cout ? 0 : 1;
}

int Extract(const std::string& aArchive, const std::string& aDir, const std::vector<std::string>& aMembers) {
  TzOpenArchive a = OpenArchive(aArchive);
  std::vector<TzString> names;
  if (aMembers.empty()) {
    for (const auto& e : a.Reader->Files()) names.push_back(e.Key);
  } else {
    for (const std::string& m : aMembers) {
      const TzString name = MemberArg(m);
      // The key is taken back by index, so the name as stored in the archive is used from here on,
      // not the spelling typed. An unmatched name aborts before anything is written.
      const int32_t index = a.Reader->Files().IndexOf(name);
      if (index < 0) throw TzToolError("no member " + Quoted(m) + " in " + Quoted(aArchive));
      names.push_back(a.Reader->Files().KeyByIndex(index));
    }
  }
  // Every name is checked before anything is written: nothing may land outside DIR.
  for (const TzString& name : names)
    if (!SFSMemberNameIsSafe(name))
      throw TzToolError("refusing to extract member " + Quoted(ToUtf8(name)) + ": absolute path or \"..\" part");
  // Members are read and written one at a time, so a failure partway through leaves the earlier
  // files already written under DIR.
  const fs::path root(aDir);
  for (const TzString& name : names) {
    ReadMember(*a.Reader, name, aArchive);
    const fs::path target = root / fs::path(ToUtf8(SFSMemberToPath(name)));
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw TzToolError("cannot create folder " + Quoted(target.parent_path().string()) + ": " + ec.message());
    try {
      a.Reader->FileData().SaveToFile(FromUtf8(target.string()));
    } catch (const EzError& e) {
      throw TzToolError(e.what());
    }
  }
  return 0;
}

// Before an archive is written: temporaries an interrupted earlier run left beside it go.
void RemoveStaleTemporaries(const std::string& aArchive) {
  const TzString path = FromUtf8(aArchive);
  zpRemoveStaleTemporaries(zpExtractFilePath(path), zpExtractFileName(path));
}

// Every regular file under DIR is loaded into memory and added to the writer before anything is
// stored. The archive is written only once the walk ends, so an unreadable file leaves any
// existing archive untouched. The compress flag applies to every member.
int Pack(const std::string& aDir, const std::string& aArchive, bool aCompress) {
  std::error_code ec;
  const fs::path root(aDir);
  if (!fs::is_directory(root, ec)) throw TzToolError("no folder " + Quoted(aDir));
  const fs::path archive(aArchive);
  TzSFS_Writer writer;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
  if (ec) throw TzToolError("cannot read folder " + Quoted(aDir) + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) throw TzToolError("cannot read folder " + Quoted(aDir) + ": " + ec.message());
    if (!it->is_regular_file(ec)) continue;
    // The exists check keeps equivalent from being asked about a missing archive. Comparing by
    // file identity catches the archive under any spelling of its path.
    if (fs::exists(archive, ec) && fs::equivalent(it->path(), archive, ec)) continue;  // not into itself
    TzString name;
    // Relative path parts are joined with backslashes, e.g. DIR/sub/a.txt becomes "sub\a.txt".
    for (const fs::path& part : fs::relative(it->path(), root)) {
      if (!name.empty()) name += u'\\';
      name += FromUtf8(part.string());
    }
    TzMemoryStream data;
    if (!data.LoadFromFile(FromUtf8(it->path().string())))
      throw TzToolError("cannot read file " + Quoted(it->path().string()));
    writer.AddFile(name, aCompress, false, data);
  }
  RemoveStaleTemporaries(aArchive);
  try {
    writer.StoreToFile(FromUtf8(aArchive));
  } catch (const EzError& e) {
    throw TzToolError(e.what());
  }
  return 0;
}

int Add(const std::string& aArchive, const std::string& aMember, const std::string& aFile) {
  const TzString name = MemberArg(aMember);
  if (!SFSMemberNameIsSafe(name)) throw TzToolError("bad member name " + Quoted(aMember));
  TzMemoryStream data;
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(aFile), ec) || !data.LoadFromFile(FromUtf8(aFile)))
    throw TzToolError("cannot read file " + Quoted(aFile));
  // When the status lookup fails, as for an archive not yet there, the read-only check is skipped,
  // so add can create a new archive.
  const fs::perms perms = fs::status(fs::path(aArchive), ec).permissions();
  if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
    throw TzToolError("cannot add to " + Quoted(aArchive) + ": archive is read-only");
  TzSFSLoader_Item item(FromUtf8(aArchive));
  // A damaged archive must not be silently replaced by a new one-member archive.
  if (!item.IsConnected() && fs::exists(fs::path(aArchive), ec)) OpenArchive(aArchive);
  RemoveStaleTemporaries(aArchive);
  try {
    item.StoreFile(name, data);
  } catch (const EzError& e) {
    throw TzToolError(e.what());
  }
  return 0;
}

int Cat(const std::string& aArchive, const std::string& aMember) {
  TzOpenArchive a = OpenArchive(aArchive);
  ReadMember(*a.Reader, MemberArg(aMember), aArchive);
  const auto& bytes = a.Reader->FileData().Bytes();
  // An empty member skips fwrite, so only the flush is checked.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
    throw TzToolError("cannot write to standard output");
  if (std::fflush(stdout) != 0) throw TzToolError("cannot write to standard output");
  return 0;
}

// Argument counts must match exactly. An empty command line gives cmd "", and extract passes every
// argument from index 3 on as a member. For pack, a fourth argument is accepted only if it is
// literally "--compress", and n == 4 then turns compression on.
int Run(const std::vector<std::string>& aArgs) {
  const std::string cmd = aArgs.empty() ? "" : aArgs[0];
  const size_t n = aArgs.size();
  if (cmd == "list" && n == 2) return List(aArgs[1]);
  if (cmd == "extract" && n >= 3) return Extract(aArgs[1], aArgs[2], {aArgs.begin() + 3, aArgs.end()});
  if (cmd == "pack" && (n == 3 || (n == 4 && aArgs[3] == "--compress"))) return Pack(aArgs[1], aArgs[2], n == 4);
  if (cmd == "add" && n == 4) return Add(aArgs[1], aArgs[2], aArgs[3]);
  if (cmd == "cat" && n == 3) return Cat(aArgs[1], aArgs[2]);
  std::cerr << kUsage;
  return 2;
}

}  // namespace

// argv[0] is dropped. Any std::exception, not only TzToolError, ends up here as one "sfs: " line
// with exit code 1.
int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "sfs: " << e.what() << '\n';
    return 1;
  }
}
