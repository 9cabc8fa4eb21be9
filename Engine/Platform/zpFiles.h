// Files and folders. Paths are UTF-16 in the engine and UTF-8 on the system; the folder
// separator is "/".
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "../Core/zTypes.h"

constexpr char16_t kPathDelim = u'/';

// Folder of the running program, with a trailing separator.
TzString zpProgramDir();
// Full path of the running program file.
TzString zpProgramFile();
TzString zpCurrentDir();

bool zpFileExists(const TzString& aPath);
bool zpDirExists(const TzString& aPath);
// Creates the folder and all missing parents; false on failure.
bool zpForceDirectories(const TzString& aPath);
bool zpDeleteFile(const TzString& aPath);
bool zpRenameFile(const TzString& aFrom, const TzString& aTo);
// Modification time in seconds since the epoch, or 0 when it cannot be read.
int64_t zpFileModifiedTime(const TzString& aPath);
int64_t zpFileSize(const TzString& aPath);

// Names (without folder) of the entries of aDir whose names match aPattern ("*.ttf"; "*" and
// "?" wildcards, letter case ignored), sorted.
std::vector<TzString> zpFindFiles(const TzString& aDir, const TzString& aPattern, bool aFilesOnly = true);

// aDir + aName, where aName is matched without regard to letter case when no entry has the
// exact name. aName must be a plain file name (see zpIsPlainFileName); the result is the exact
// path when nothing matches.
TzString zpResolveCaseInsensitive(const TzString& aDir, const TzString& aName);

// True for a name that stays in its folder: not empty, no separators, not "." or "..".
bool zpIsPlainFileName(const TzString& aName);

// Writes the bytes to a temporary file "<name>.tmp<pid>_<n>" beside aPath, syncs it, renames it
// over aPath and syncs the folder. A symbolic link stays: its target is replaced. The new file
// keeps the old one's permission bits; a file whose owner may not write it is refused. EzError
// on failure, with the old file intact and no temporary left.
void zpWriteFileAtomic(const TzString& aPath, const void* aData, size_t aSize);
// Removes the temporaries zpWriteFileAtomic left in aDir (of aOfName only, when given) for
// processes that are gone; returns how many.
int zpRemoveStaleTemporaries(const TzString& aDir, const TzString& aOfName = TzString());
void zpTruncateFile(std::FILE* aFile, uint64_t aSize);

// Last path component / everything before it (with the trailing separator).
TzString zpExtractFileName(const TzString& aPath);
TzString zpExtractFilePath(const TzString& aPath);
