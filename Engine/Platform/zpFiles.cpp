/*
 * Carries out the file and folder calls on POSIX: each takes an engine UTF-16 path, converts it to
 * UTF-8 through U8 and hands it to the system, turning failure into false, 0, -1, an empty result
 * or EzError. The atomic write uses FollowLinks to find the real file and creates a uniquely named
 * temporary beside it. It fills the temporary with WriteAll, syncs it, renames it over the target
 * and syncs the folder with SyncFolderOf. Temporaries left by processes that died mid-write are
 * recognised by TemporaryOwner's parse of their names and removed by zpRemoveStaleTemporaries.
 */
#include "zpFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <string>

#include "../Core/zStrings.h"

namespace {
std::string U8(const TzString& s) { return ToUtf8(s); }
}  // namespace

TzString zpProgramFile() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length n; on
  // failure the result is empty.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return TzString();
  return FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

// The path keeps everything up to its last separator, so "/opt/game/bin/run" gives
// "/opt/game/bin/".
TzString zpProgramDir() { return zpExtractFilePath(zpProgramFile()); }

TzString zpCurrentDir() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return TzString();
  TzString dir = FromUtf8(buf);
  // A separator is appended unless one is there: "/home/u" becomes "/home/u/", while "/" stays as
  // it is.
  if (dir.empty() || dir.back() != kPathDelim) dir += kPathDelim;
  return dir;
}

bool zpFileExists(const TzString& aPath) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts; folders, devices and broken
  // links give false.
  return stat(U8(aPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool zpDirExists(const TzString& aPath) {
  struct stat st;
  return stat(U8(aPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool zpForceDirectories(const TzString& aPath) {
  std::string p = U8(aPath);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  // Each prefix ending before a separator, and then the whole path, is created in turn: "a/b/c"
  // makes "a", "a/b", "a/b/c". Starting at 1 skips the empty prefix of an absolute path.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is accepted above, so this check catches a plain file that already has a folder's name.
  return zpDirExists(aPath);
}

bool zpDeleteFile(const TzString& aPath) { return unlink(U8(aPath).c_str()) == 0; }

bool zpRenameFile(const TzString& aFrom, const TzString& aTo) {
  return rename(U8(aFrom).c_str(), U8(aTo).c_str()) == 0;
}

int64_t zpFileModifiedTime(const TzString& aPath) {
  struct stat st;
  if (stat(U8(aPath).c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtime);
}

int64_t zpFileSize(const TzString& aPath) {
  struct stat st;
  // -1 on failure keeps it apart from an empty file's 0.
  if (stat(U8(aPath).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<TzString> zpFindFiles(const TzString& aDir, const TzString& aPattern, bool aFilesOnly) {
  std::vector<TzString> out;
  DIR* d = opendir(U8(aDir.empty() ? u"." : aDir).c_str());
  if (!d) return out;
  // The pattern and each name are both lower-cased before fnmatch, which is how letter case is
  // ignored. With flags 0, "*" also matches a leading ".".
  const std::string pattern = U8(LowerCase(aPattern));
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const TzString wname = FromUtf8(name);
    if (fnmatch(pattern.c_str(), U8(LowerCase(wname)).c_str(), 0) != 0) continue;
    TzString full = aDir;
    if (!full.empty() && full.back() != kPathDelim) full += kPathDelim;
    // The check is on the full path, so aFilesOnly leaves out folders and links to folders but
    // keeps links to regular files.
    if (aFilesOnly && !zpFileExists(full + wname)) continue;
    out.push_back(wname);
  }
  closedir(d);
  // Sorting compares UTF-16 code units, so "Zed" comes before "apple".
  std::sort(out.begin(), out.end());
  return out;
}

bool zpIsPlainFileName(const TzString& aName) {
  if (aName.empty() || aName == u"." || aName == u"..") return false;
  // A backslash is refused as well as "/", and so is an embedded zero.
  return aName.find_first_of(u"/\\") == TzString::npos && aName.find(u'\0') == TzString::npos;
}

TzString zpResolveCaseInsensitive(const TzString& aDir, const TzString& aName) {
  TzString dir = aDir;
  if (!dir.empty() && dir.back() != kPathDelim) dir += kPathDelim;
  const TzString exact = dir + aName;
  // A name that is not plain is joined as given, without any search.
  if (!zpIsPlainFileName(aName)) return exact;
  struct stat st;
  // An exact entry of any kind wins and costs a single stat.
  if (stat(U8(exact).c_str(), &st) == 0) return exact;
  DIR* d = opendir(U8(dir.empty() ? u"." : dir).c_str());
  if (!d) return exact;
  TzString found;
  while (dirent* e = readdir(d)) {
    const TzString name = FromUtf8(e->d_name);
    // The first case-insensitive match in readdir order is taken; that order is the file system's,
    // so with two names differing only in case either may come back.
    if (SameText(name, aName)) {
      found = name;
      break;
    }
  }
  closedir(d);
  return found.empty() ? exact : dir + found;
}

namespace {

// The file a path names, following symbolic links (a link whose target is missing names
// that target).
std::string FollowLinks(const std::string& aPath) {
  std::string path = aPath;
  // After 40 links the walk stops and returns the path reached so far, so a loop of links cannot
  // spin forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // A link's st_size is its target's length; 255 is used when it reports 0. The extra byte lets
    // a reply that fills the buffer be seen as cut off.
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return path;
    const std::string link(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    // A relative target is taken from the link's own folder: "/a/b/l" pointing to "x" becomes
    // "/a/b/x". An absolute target replaces the path.
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

void SyncFolderOf(const std::string& aPath) {
  const size_t slash = aPath.find_last_of('/');
  // "f" syncs ".", "/f" syncs "/" and "/a/f" syncs "/a".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : aPath.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: some file systems cannot sync a folder
  close(fd);
}

bool WriteAll(int aFd, const uint8_t* aData, size_t aSize) {
  while (aSize > 0) {
    // write may store fewer bytes than asked, so the loop advances past each partial write. An
    // interrupted write (EINTR) is retried; any other failure leaves errno for the caller.
    const ssize_t n = write(aFd, aData, aSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    aData += n;
    aSize -= static_cast<size_t>(n);
  }
  return true;
}

// "<name>.tmp<pid>_<n>" -> pid, or 0 when aEntry is not a temporary of aOfName (of any
// file when aOfName is empty).
pid_t TemporaryOwner(const std::string& aEntry, const std::string& aOfName) {
  // rfind takes the last ".tmp", so only the final suffix is parsed. A name that starts with
  // ".tmp" has no base and is rejected.
  const size_t tmp = aEntry.rfind(".tmp");
  if (tmp == std::string::npos || tmp == 0) return 0;
  // With a name given, the part before ".tmp" must equal it exactly: "save.dat.tmp1234_7" belongs
  // to "save.dat".
  if (!aOfName.empty() && aEntry.compare(0, tmp, aOfName) != 0) return 0;
  const size_t under = aEntry.find('_', tmp + 4);
  if (under == std::string::npos || under == tmp + 4 || under + 1 == aEntry.size()) return 0;
  for (size_t i = tmp + 4; i < aEntry.size(); ++i)
    if (i != under && (aEntry[i] < '0' || aEntry[i] > '9')) return 0;
  // At most nine pid digits, so stol cannot overflow; "save.dat.tmp1234_7" yields 1234.
  if (under - (tmp + 4) > 9) return 0;
  return static_cast<pid_t>(std::stol(aEntry.substr(tmp + 4, under - tmp - 4)));
}

}  // namespace

void zpWriteFileAtomic(const TzString& aPath, const void* aData, size_t aSize) {
  // Resolving links first puts the temporary beside the real file, so the rename replaces the
  // target and leaves the link itself in place.
  const std::string target = FollowLinks(U8(aPath));
  auto fail = [&target](const char* aWhat, int aErr) {
    throw EzError(std::string("Cannot ") + aWhat + " file \"" + target + "\". " + std::strerror(aErr));
  };
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !(old.st_mode & S_IWUSR))
    throw EzError("Cannot write file \"" + target + "\". The file is read-only; it is not rewritten.");
  // The counter is shared by all threads, so concurrent writes of one file get different names.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  // O_EXCL never opens an existing file. On EEXIST a new counter value is tried, up to 100 times;
  // any other error stops the loop at once.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // A dead process with our number may have left one of our names behind.
    tmp = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail("create", errno);
  int err = 0;
  if (exists) {
    // The new file keeps the old one's permissions (and owner, where we may set it).
    if (fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    // Only a privileged process may give a file away; otherwise it stays ours.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
  }
  // err keeps the first errno, and later steps run only while it is 0, so the message names the
  // earliest failure.
  if (!err && !WriteAll(fd, static_cast<const uint8_t*>(aData), aSize)) err = errno;
  // On disk before it replaces the old file, so a power loss leaves old or new, never empty.
  if (!err && fsync(fd) != 0) err = errno;
  // The file is closed even after a failure; a close error is reported only when nothing failed
  // before it.
  if (close(fd) != 0 && !err) err = errno;
  // The temporary lies in the target's folder, hence on the same file system, so rename replaces
  // the target in one step.
  if (!err && rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    // The target is untouched until the rename, so after any failure it keeps its old contents
    // once the temporary is removed.
    unlink(tmp.c_str());
    fail("write", err);
  }
  // Syncing the folder makes the rename itself survive a power loss.
  SyncFolderOf(target);
}

int zpRemoveStaleTemporaries(const TzString& aDir, const TzString& aOfName) {
  // An empty folder means the current one; the appended separator lets names be joined directly.
  std::string dir = U8(aDir.empty() ? u"." : aDir);
  if (dir.back() != '/') dir += '/';
  const std::string ofName = U8(aOfName);
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const pid_t owner = TemporaryOwner(e->d_name, ofName);
    // Only a process that is gone: a living writer's file is about to be renamed.
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(e->d_name);
  }
  // Names are collected first and removed after the folder is closed, so the listing is not read
  // while its entries vanish.
  closedir(d);
  int removed = 0;
  for (const std::string& name : stale) {
    struct stat st;
    // lstat keeps links and folders with matching names out of the removal; only regular files are
    // unlinked and counted.
    if (lstat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink((dir + name).c_str()) == 0) ++removed;
  }
  return removed;
}

void zpTruncateFile(std::FILE* aFile, uint64_t aSize) {
  if (ftruncate(fileno(aFile), static_cast<off_t>(aSize)) != 0)
    throw EzError(std::string("Cannot truncate file. ") + std::strerror(errno));
}

TzString zpExtractFileName(const TzString& aPath) {
  const size_t p = aPath.find_last_of(kPathDelim);
  // "a/b/c.txt" gives "c.txt"; a path without "/" is returned whole, and one ending in "/" gives
  // an empty name.
  return p == TzString::npos ? aPath : aPath.substr(p + 1);
}

TzString zpExtractFilePath(const TzString& aPath) {
  const size_t p = aPath.find_last_of(kPathDelim);
  // "a/b/c.txt" gives "a/b/"; a path without "/" gives an empty string.
  return p == TzString::npos ? TzString() : aPath.substr(0, p + 1);
}
