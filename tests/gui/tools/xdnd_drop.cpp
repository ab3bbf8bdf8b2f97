// xdnd_drop: drops a text/uri-list on a window the way a file manager does, speaking the
// XDND protocol (version 5) from a small window of its own: Enter, Position (waiting for
// the target's Status), Drop, then it serves the selection and waits for Finished.
// Usage: xdnd_drop WINDOW_ID ROOT_X ROOT_Y URI_LIST
// Exit status 0 when the target accepted and finished the drop, 1 otherwise (with a reason).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
Display* display;
Window source, target;

Atom A(const char* name) { return XInternAtom(display, name, False); }

void Send(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = A(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

int Fail(const char* why) {
  std::fprintf(stderr, "xdnd_drop: %s\n", why);
  return 1;
}

// Waits for a client message of this type, answering selection requests meanwhile.
bool WaitFor(const char* type, const std::string& data, XEvent* out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == SelectionRequest) {
        // Whatever text type is asked for, the URI list is the answer.
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = r.property == None ? r.target : r.property;
        XChangeProperty(display, r.requestor, reply.xselection.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        XSendEvent(display, r.requestor, False, NoEventMask, &reply);
        XFlush(display);
      } else if (e.type == ClientMessage && e.xclient.message_type == A(type)) {
        *out = e;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: xdnd_drop WINDOW_ID ROOT_X ROOT_Y URI_LIST");
  display = XOpenDisplay(nullptr);
  if (!display) return Fail("cannot open the display");
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const long x = std::atol(argv[2]), y = std::atol(argv[3]);
  const std::string data = argv[4];
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, A("XdndSelection"), source, CurrentTime);
  Send("XdndEnter", 5L << 24, static_cast<long>(A("text/uri-list")), static_cast<long>(A("text/plain")), 0);
  Send("XdndPosition", 0, (x << 16) | y, CurrentTime, static_cast<long>(A("XdndActionCopy")));
  XEvent status;
  if (!WaitFor("XdndStatus", data, &status)) return Fail("no XdndStatus from the target");
  if (!(status.xclient.data.l[1] & 1)) {
    Send("XdndLeave", 0, 0, 0, 0);
    return Fail("the target refused the drop");
  }
  Send("XdndDrop", 0, CurrentTime, 0, 0);
  XEvent finished;
  if (!WaitFor("XdndFinished", data, &finished)) return Fail("no XdndFinished from the target");
  std::printf("dropped\n");
  XCloseDisplay(display);
  return 0;
}
