/*
 * Forwards every log line to two independently set callbacks, the sink and then the listener, each
 * kept in a function-local static. An unset callback is skipped, so logging before either one is
 * set does nothing.
 */
#include "zLog.h"

namespace {
std::function<void(const TzString&)>& Sink() {
  static std::function<void(const TzString&)> sink;
  return sink;
}
std::function<void(const TzString&)>& Listener() {
  static std::function<void(const TzString&)> listener;
  return listener;
}
}  // namespace

void LogAdd(const TzString& aText) {
  if (Sink()) Sink()(aText);
  if (Listener()) Listener()(aText);
}

void LogAddDelimiter() { LogAdd(TzString(64, u'-')); }

void SetLogSink(std::function<void(const TzString&)> aSink) { Sink() = std::move(aSink); }

void SetLogListener(std::function<void(const TzString&)> aListener) { Listener() = std::move(aListener); }
