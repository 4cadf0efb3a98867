// Render-side browsers and frames of the test's making, for the record of restricted frames in this
// process: a frame knows its browser, parent and URL; a browser finds its live frames by identifier.
#pragma once

#include <map>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "tests/bridge/test_cef_objects.h"

class PageFrame;

class PageBrowser : public TestCefBrowser {
 public:
  explicit PageBrowser(int id) : id_(id) {}
  bool IsValid() override { return true; }
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetMainFrame() override;

 private:
  friend class PageFrame;
  const int id_;
  std::map<int64, PageFrame*> frames_;  // the live ones, which hold this browser
};

// A frame of browser under id, the main frame without a parent; it shows url until navigate().
class PageFrame : public TestCefFrame {
 public:
  PageFrame(CefRefPtr<PageBrowser> browser, int64 id, const std::string& url, CefRefPtr<PageFrame> parent = nullptr)
      : browser_(browser), id_(id), url_(url), parent_(parent) {
    browser_->frames_[id_] = this;
  }
  ~PageFrame() override {
    if (browser_) browser_->frames_.erase(id_);
  }
  bool IsValid() override { return browser_ != nullptr; }
  bool IsMain() override { return !parent_; }
  int64 GetIdentifier() override { return id_; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }

  void navigate(const std::string& url) { url_ = url; }
  // The frame leaves its browser, as a frame of a document that went.
  void detach() {
    if (browser_) browser_->frames_.erase(id_);
    browser_ = nullptr;
  }

 private:
  CefRefPtr<PageBrowser> browser_;
  const int64 id_;
  std::string url_;
  const CefRefPtr<PageFrame> parent_;
};

inline CefRefPtr<CefFrame> PageBrowser::GetFrame(int64 identifier) {
  auto found = frames_.find(identifier);
  return found == frames_.end() ? nullptr : found->second;
}

inline CefRefPtr<CefFrame> PageBrowser::GetMainFrame() {
  for (auto& entry : frames_)
    if (entry.second->IsMain()) return entry.second;
  return nullptr;
}
