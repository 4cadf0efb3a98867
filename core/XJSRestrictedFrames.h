// The frames of this render process whose page the browser side restricted, for the render side's
// privileged functions: a restricted frame gets none of them (the shared-memory buffers refuse it; the
// account bridge and the message router ask the same question).
//
//   CefRefPtr<XJSRestrictedFrames> restricted = renderRestrictedFrames();
//   if (restricted->IsFrameRestricted(frame)) return;  // refuse
//
// The browser side tells the render process with "CefProcessMessage_BrowserBlock" (argument 0 the
// browser identifier, argument 1 the frame identifier in decimal) when it lets a restricted
// navigation of a frame go on, before that navigation's document commits. So a mark is about the
// frame's next document, and the record follows each frame's documents:
// - A mark waits for the frame's next document with a web host: when that document's V8 context is
//   created, the document is restricted and the mark is used up. A document committed without a mark
//   is not restricted, so the next unrestricted page of a restricted frame works again.
// - A mark never changes the document the frame shows meanwhile, which stays as it was until its
//   frame commits another one (a restricted page whose own later navigation never commits stays
//   restricted).
// - A document without a web host (about:blank, about:srcdoc, data:, blob:, an empty URL) leaves a
//   waiting mark in place (the browser side marks only navigations to web hosts; a frame's initial
//   empty document may come between the mark and its document) and is judged by its parent frame, up
//   to the main frame: a host-less child of a restricted frame is restricted, since its parent can
//   script it.
// - A mark for a main frame waits for the browser's next main-frame document whatever its frame
//   identifier (a main frame that goes to another site commits in a new frame).
// - A new main-frame document drops what was kept for the sub-frames, which went with the old
//   document; a destroyed browser drops all of its records.
// - A mark is not dropped otherwise: a marked navigation that never commits (cancelled later, a
//   download, a load error without a page) leaves it to the frame's next document with a web host,
//   which is then restricted too. The record errs on the side of restriction, never the other way.
// A frame that has left its browser (detached) counts as restricted: no page of it should use a
// privileged function any more.
#pragma once

#include <map>

#include "include/base/cef_lock.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"

class XJSRestrictedFrames : public CefBaseRefCounted {
 public:
  XJSRestrictedFrames() = default;

  // The browser side's message that marks a frame.
  static const char kBrowserBlockMessage[];

  // Takes the mark of "CefProcessMessage_BrowserBlock" that arrived for browser; true when message is
  // one (an int and a decimal frame identifier; anything else is not taken and answers false).
  // browser tells whether the frame is its main frame.
  bool OnProcessMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);
  // Marks the next document of the frame (of the browser's main frame for mainFrame).
  void MarkNextDocument(int browserId, int64 frameId, bool mainFrame);
  // A document of frame is there (its V8 context was created), before anyone may ask about it.
  void OnDocumentCreated(CefRefPtr<CefFrame> frame);
  // The browser is gone: its records go.
  void RemoveBrowser(int browserId);

  // Whether frame's document is restricted, host-less documents judged by their parent; false for
  // null (no frame: not a page's document).
  bool IsFrameRestricted(CefRefPtr<CefFrame> frame) const;

 private:
  ~XJSRestrictedFrames() override = default;

  struct FrameRecord {
    bool marked = false;      // the next document with a web host is restricted
    bool restricted = false;  // the document shown now is
    bool empty() const { return !marked && !restricted; }
  };
  struct BrowserRecord {
    FrameRecord main;
    std::map<int64, FrameRecord> subFrames;  // only frames with something to keep
    bool empty() const { return main.empty() && subFrames.empty(); }
  };

  // The document's own record, without its parents; with lock_ held.
  bool DocumentRestrictedLocked(int browserId, int64 frameId, bool mainFrame) const;

  mutable base::Lock lock_;
  std::map<int, BrowserRecord> browsers_;  // guarded by lock_; only browsers with something to keep

  IMPLEMENT_REFCOUNTING(XJSRestrictedFrames);
  DISALLOW_COPY_AND_ASSIGN(XJSRestrictedFrames);
};

// The record of this render process, which its render-process handler keeps; made at the first call,
// never destroyed.
CefRefPtr<XJSRestrictedFrames> renderRestrictedFrames();

// Whether url has a web host (a frame showing it is judged by its own record): false for about:,
// data:, blob: and every other URL without a host, and for an empty URL.
bool frameUrlHasWebHost(const CefString& url);
