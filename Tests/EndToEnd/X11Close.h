// Finds windows by title on an X display, and sends one the close request a window manager
// sends for its close box.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace e2e {

// Programs open and close windows while a search walks the tree; a window gone in between
// must not end this program through Xlib's default handler.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

inline Display* OpenTestDisplay(const std::string& aName = "") {
  XSetErrorHandler(IgnoreXError);
  return XOpenDisplay(aName.empty() ? nullptr : aName.c_str());
}

// The shown window titled aTitle (a program may keep hidden windows of the same title while
// it builds the one it shows).
inline Window FindWindowByTitle(Display* aDisplay, Window aRoot, const std::string& aTitle) {
  char* name = nullptr;
  if (XFetchName(aDisplay, aRoot, &name) && name) {
    bool match = aTitle == name;
    XFree(name);
    XWindowAttributes attributes;
    match = match && XGetWindowAttributes(aDisplay, aRoot, &attributes) && attributes.map_state == IsViewable;
    if (match) return aRoot;
  }
  Window rootReturn, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(aDisplay, aRoot, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindowByTitle(aDisplay, children[i], aTitle);
  if (children) XFree(children);
  return found;
}

// Waits until a window titled aTitle shows on aDisplay (empty: the test's own display).
inline bool WaitForShownWindow(const std::string& aDisplay, const std::string& aTitle,
                               std::chrono::seconds aTimeout = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + aTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Display* display = OpenTestDisplay(aDisplay)) {
      const Window window = FindWindowByTitle(display, DefaultRootWindow(display), aTitle);
      XCloseDisplay(display);
      if (window) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// True when the window was found and the request sent.
inline bool SendCloseRequest(const std::string& aTitle) {
  Display* display = OpenTestDisplay();
  if (!display) return false;
  const Window window = FindWindowByTitle(display, DefaultRootWindow(display), aTitle);
  if (window) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &ev);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

}  // namespace e2e
