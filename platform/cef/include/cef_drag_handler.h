// Drag events entering a browser.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_drag_data.h"

class CefBrowser;
class CefFrame;

class CefDragHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_drag_operations_mask_t DragOperationsMask;

  virtual bool OnDragEnter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefDragData> /*dragData*/, DragOperationsMask /*mask*/) { return false; }
  virtual void OnDraggableRegionsChanged(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, const std::vector<CefDraggableRegion>& /*regions*/) {}
};
