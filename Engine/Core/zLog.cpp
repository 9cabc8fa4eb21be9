#include "zLog.h"

namespace {
std::function<void(const TzString&)>& Sink() {
  static std::function<void(const TzString&)> sink;
  return sink;
}
}  // namespace

void LogAdd(const TzString& aText) {
  if (Sink()) Sink()(aText);
}

void LogAddDelimiter() { LogAdd(TzString(64, u'-')); }

void SetLogSink(std::function<void(const TzString&)> aSink) { Sink() = std::move(aSink); }
