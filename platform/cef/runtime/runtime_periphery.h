// The browser's periphery inside the runtime, shared by its files: images (runtime_image.cpp),
// drag data and menu models (runtime_menu_drag.cpp), navigation entries and SSL states
// (runtime_history.cpp), and the render side's DOM (runtime_dom.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_dom.h"
#include "include/cef_drag_data.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"
#include "include/cef_navigation_entry.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_string_visitor.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_dom_markup.h"
#include "testing/cef_test_page.h"

namespace fpcef {

// The handler the browser's client gives (null for a browser that has ended or no client).
template <class H>
CefRefPtr<H> HandlerOf(CefRefPtr<CefBrowser> b, CefRefPtr<H> (CefClient::*getter)()) {
  CefRefPtr<CefClient> c = b && b->IsValid() ? b->GetHost()->GetClient() : nullptr;
  return c ? ((*c).*getter)() : nullptr;
}

// What CEF lends a callback (navigation entries, context-menu parameters, download items): it
// answers on its thread only, and not at all once detached, when the callback has returned.
class Lent {
 public:
  explicit Lent(CefThreadId thread) : thread_(thread) {}
  void detach() { detached_.store(true); }
  bool attached() const { return !detached_.load(); }
  bool usable() const { return attached() && CurrentlyOn(thread_); }

 private:
  const CefThreadId thread_;
  std::atomic<bool> detached_{false};
};

// An empty image; a second image over the same storage as image (null for a foreign one).
CefRefPtr<CefImage> CreateImage();
CefRefPtr<CefImage> ShareImage(CefRefPtr<CefImage> image);

// Drag data holding what the user drags; read-only as CEF hands it to a drag event, or writable.
CefRefPtr<CefDragData> CreateDragData(const cef_test_driver::DragData& data, bool read_only);

// A menu model for a context menu (thread: the caller's, which must be TID_UI), and its end: once
// its menu is done the model and its sub-menus refuse every call, as the model CEF lends a menu's
// events is not the client's to keep.
CefRefPtr<CefMenuModel> CreateContextMenuModel();
void DetachMenuModel(CefRefPtr<CefMenuModel> model);



// Render side, render main thread. A frame's document: its tree, read from the markup its
// navigation brought, and the URL it came from.
struct FrameDocument {
  std::unique_ptr<markup::Document> tree;
  CefString url;
};
std::shared_ptr<FrameDocument> ReadDocument(const std::string& markup, const CefString& url);
// A document object for a callback, and its end: once closed, it and every node taken from it
// answer as CEF's do for a document no longer current (nothing, false, empty). A frame without a
// document (null) reads as an empty one.
CefRefPtr<CefDOMDocument> OpenDocument(std::shared_ptr<FrameDocument> document);
void CloseDocument(CefRefPtr<CefDOMDocument> document);
// A node of an open document (null for a null node).
CefRefPtr<CefDOMNode> NodeOf(CefRefPtr<CefDOMDocument> document, markup::Node* node);
// CefFrame::VisitDOM in the render process: the visitor gets the document on TID_RENDERER, lent
// for the visit; called elsewhere, nothing happens.
void VisitDocument(std::shared_ptr<FrameDocument> document, CefRefPtr<CefDOMVisitor> visitor);
// The document as markup, and its text (GetSource and GetText in the render process).
CefString SourceOf(std::shared_ptr<FrameDocument> document);
CefString TextOf(std::shared_ptr<FrameDocument> document);
// The element with that id takes the focus (none for an empty or unknown id), and the handler
// hears of it with the node lent for the call, or a null node.
void FocusElement(CefRefPtr<CefRenderProcessHandler> handler, CefRefPtr<CefBrowser> browser,
                  CefRefPtr<CefFrame> frame, std::shared_ptr<FrameDocument> document, const std::string& element_id);

}  // namespace fpcef
