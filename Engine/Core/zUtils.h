// Small text and file helpers used across the engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zTypes.h"

class TzStream;

// The engine's one random source: a uniform integer below aRange (0 when aRange is 0).
uint32_t Random(uint32_t aRange);
// Restarts the sequence from aSeed; Randomize seeds it from the millisecond tick, which a
// scripted run drives, so its runs repeat.
void RandSeed(uint32_t aSeed);
void Randomize();

// i / 255 for every byte value.
extern const std::array<float, 256> ByteToFloat;

TzString ReplaceChar(const TzString& aText, char16_t aFrom, char16_t aTo, bool aAll);
// CR -> "¶", LF -> "§" (and back): how multi-line texts are kept on one line in files.
TzString EncodeLineBreaks(const TzString& aText);
TzString DecodeLineBreaks(const TzString& aText);

// The program's version "major.minor.release.build" (compiled in).
TzString GetFileVersionString();
// Modification time of the running program file (seconds since the epoch), or 0.
int64_t GetExeFileDate();

// Bytes as text: a UTF-16 BOM selects UTF-16; otherwise each line is UTF-8 when it is valid
// UTF-8 (a leading BOM is dropped), else Windows-1251.
TzString BytesToString(const uint8_t* aData, size_t aSize);
// The text's lines, split at LF; a CR before the LF is dropped.
std::vector<TzString> SplitLines(const TzString& aText);
TzString StreamToString(TzStream& aStream);
// The same for a file; the empty text when it does not exist.
TzString LoadFileToString(const TzString& aFileName);
