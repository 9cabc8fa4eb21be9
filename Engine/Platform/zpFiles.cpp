#include "zpFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "../Core/zStrings.h"

namespace {
std::string U8(const TzString& s) { return ToUtf8(s); }
}  // namespace

TzString zpProgramFile() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return TzString();
  return FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

TzString zpProgramDir() { return zpExtractFilePath(zpProgramFile()); }

TzString zpCurrentDir() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return TzString();
  TzString dir = FromUtf8(buf);
  if (dir.empty() || dir.back() != kPathDelim) dir += kPathDelim;
  return dir;
}

bool zpFileExists(const TzString& aPath) {
  struct stat st;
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
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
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
  if (stat(U8(aPath).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<TzString> zpFindFiles(const TzString& aDir, const TzString& aPattern, bool aFilesOnly) {
  std::vector<TzString> out;
  DIR* d = opendir(U8(aDir.empty() ? u"." : aDir).c_str());
  if (!d) return out;
  const std::string pattern = U8(LowerCase(aPattern));
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const TzString wname = FromUtf8(name);
    if (fnmatch(pattern.c_str(), U8(LowerCase(wname)).c_str(), 0) != 0) continue;
    TzString full = aDir;
    if (!full.empty() && full.back() != kPathDelim) full += kPathDelim;
    if (aFilesOnly && !zpFileExists(full + wname)) continue;
    out.push_back(wname);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

bool zpIsPlainFileName(const TzString& aName) {
  if (aName.empty() || aName == u"." || aName == u"..") return false;
  return aName.find_first_of(u"/\\") == TzString::npos && aName.find(u'\0') == TzString::npos;
}

TzString zpResolveCaseInsensitive(const TzString& aDir, const TzString& aName) {
  TzString dir = aDir;
  if (!dir.empty() && dir.back() != kPathDelim) dir += kPathDelim;
  const TzString exact = dir + aName;
  if (!zpIsPlainFileName(aName)) return exact;
  struct stat st;
  if (stat(U8(exact).c_str(), &st) == 0) return exact;
  DIR* d = opendir(U8(dir.empty() ? u"." : dir).c_str());
  if (!d) return exact;
  TzString found;
  while (dirent* e = readdir(d)) {
    const TzString name = FromUtf8(e->d_name);
    if (SameText(name, aName)) {
      found = name;
      break;
    }
  }
  closedir(d);
  return found.empty() ? exact : dir + found;
}

void zpWriteFileAtomic(const TzString& aPath, const void* aData, size_t aSize) {
  const std::string target = U8(aPath);
  std::random_device rd;
  const std::string tmp = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(rd() & 0xFFFFFF);
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EzError("Cannot create file \"" + target + "\". " + std::strerror(errno));
  const auto* p = static_cast<const uint8_t*>(aData);
  size_t left = aSize;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      unlink(tmp.c_str());
      throw EzError("Cannot write file \"" + target + "\". " + std::strerror(err));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (close(fd) != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    throw EzError("Cannot write file \"" + target + "\". " + std::strerror(err));
  }
}

void zpTruncateFile(std::FILE* aFile, uint64_t aSize) {
  if (ftruncate(fileno(aFile), static_cast<off_t>(aSize)) != 0)
    throw EzError(std::string("Cannot truncate file. ") + std::strerror(errno));
}

TzString zpExtractFileName(const TzString& aPath) {
  const size_t p = aPath.find_last_of(kPathDelim);
  return p == TzString::npos ? aPath : aPath.substr(p + 1);
}

TzString zpExtractFilePath(const TzString& aPath) {
  const size_t p = aPath.find_last_of(kPathDelim);
  return p == TzString::npos ? TzString() : aPath.substr(0, p + 1);
}
