// The engine's log lines. The application installs the sink that writes "zLog.txt"; without
// a sink (unit tests, tools) lines are dropped.
#pragma once

#include <functional>

#include "zTypes.h"

void LogAdd(const TzString& aText);
// The delimiter line: 64 "-".
void LogAddDelimiter();
void SetLogSink(std::function<void(const TzString&)> aSink);
// Also hears every line, sink or not (a scripted run waits for lines); empty removes it.
void SetLogListener(std::function<void(const TzString&)> aListener);
