// Context menus, in CEF's order on TID_UI: OnBeforeContextMenu with the default model, then
// RunContextMenu. A handler that runs the menu itself answers through the callback, at once or
// later, from any thread: a command (OnContextMenuCommand, and the runtime's default handling when
// that declines), then OnContextMenuDismissed; a cancel, or the callback dropped unanswered, only
// dismisses. A handler that declines leaves the menu to the runtime, where the user picks the
// driver's command or dismisses it. Each callback gets parameters of its own, detached when it
// returns; the model is the menu's, detached once RunContextMenu returned. Both answer only on TID_UI.
#include <atomic>
#include <memory>
#include <mutex>

#include "include/cef_client.h"
#include "include/cef_context_menu_handler.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

class ContextMenuParams : public CefContextMenuParams, public Lent {
 public:
  explicit ContextMenuParams(const cef_test_driver::ContextMenu& m) : Lent(TID_UI), m_(m) {}

  int GetXCoord() override { return usable() ? m_.x : 0; }
  int GetYCoord() override { return usable() ? m_.y : 0; }
  TypeFlags GetTypeFlags() override { return static_cast<TypeFlags>(usable() ? m_.type_flags : CM_TYPEFLAG_NONE); }
  CefString GetLinkUrl() override { return text(m_.link_url); }
  CefString GetUnfilteredLinkUrl() override { return text(m_.unfiltered_link_url); }
  CefString GetSourceUrl() override { return text(m_.source_url); }
  bool HasImageContents() override { return usable() && m_.has_image_contents; }
  CefString GetTitleText() override { return text(m_.title_text); }
  CefString GetPageUrl() override { return text(m_.page_url); }
  CefString GetFrameUrl() override { return text(m_.frame_url); }
  CefString GetFrameCharset() override { return text(m_.frame_charset); }
  MediaType GetMediaType() override { return static_cast<MediaType>(usable() ? m_.media_type : CM_MEDIATYPE_NONE); }
  MediaStateFlags GetMediaStateFlags() override {
    return static_cast<MediaStateFlags>(usable() ? m_.media_state_flags : CM_MEDIAFLAG_NONE);
  }
  CefString GetSelectionText() override { return text(m_.selection_text); }
  CefString GetMisspelledWord() override { return text(m_.misspelled_word); }
  // CEF fills the list afresh: what the caller's vector held is dropped.
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override {
    if (!usable()) return false;
    suggestions.clear();
    for (const std::string& s : m_.dictionary_suggestions) suggestions.push_back(s);
    return !suggestions.empty();
  }
  bool IsEditable() override { return usable() && m_.is_editable; }
  bool IsSpellCheckEnabled() override { return usable() && m_.is_spell_check_enabled; }
  EditStateFlags GetEditStateFlags() override {
    return static_cast<EditStateFlags>(usable() ? m_.edit_state_flags : CM_EDITFLAG_NONE);
  }
  bool IsCustomMenu() override { return usable() && m_.is_custom_menu; }


 private:
  CefString text(const std::string& field) const { return usable() ? CefString(field) : CefString(); }

  const cef_test_driver::ContextMenu m_;
  FP_COUNTED_REFCOUNTING(ContextMenuParams, kContextMenuParams);
};

// One menu: where it was opened and what its parameters hold.
struct MenuRun {
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
  cef_test_driver::ContextMenu params;
};
using RunPtr = std::shared_ptr<MenuRun>;

// Calls f with parameters made for the one call, detached after it.
template <class F>
void withParams(const RunPtr& run, F f) {
  CefRefPtr<ContextMenuParams> params = new ContextMenuParams(run->params);
  f(params.get());
  params->detach();
}

CefRefPtr<CefContextMenuHandler> handlerFor(const RunPtr& run) {
  return HandlerOf(run->browser, &CefClient::GetContextMenuHandler);
}

// TID_UI: the client may handle the command; what it leaves, the runtime does.
void executeCommand(const RunPtr& run, int command_id, cef_event_flags_t flags) {
  bool handled = false;
  if (CefRefPtr<CefContextMenuHandler> h = handlerFor(run))
    withParams(run, [&](CefRefPtr<CefContextMenuParams> p) {
      handled = h->OnContextMenuCommand(BrowserOut(run->browser), FrameOut(run->frame), p, command_id, flags);
    });
  if (handled) return;
  RecordAnswer("contextmenu default command " + std::to_string(command_id));
  CefRefPtr<CefBrowser> b = run->browser;
  if (!b->IsValid()) return;
  switch (command_id) {
    case MENU_ID_BACK:
      b->GoBack();
      break;
    case MENU_ID_FORWARD:
      b->GoForward();
      break;
    case MENU_ID_RELOAD:
    case MENU_ID_RELOAD_NOCACHE:
      b->Reload();
      break;
    case MENU_ID_STOPLOAD:
      b->StopLoad();
      break;
    default:
      break;
  }
}

// TID_UI: the menu is gone, whether a command was chosen or not.
void menuClosed(const RunPtr& run) {
  if (CefRefPtr<CefContextMenuHandler> h = handlerFor(run))
    h->OnContextMenuDismissed(BrowserOut(run->browser), FrameOut(run->frame));
}

// TID_UI: the answer of a menu (-1: none chosen).
void finishMenu(const RunPtr& run, int command_id, cef_event_flags_t flags) {
  RecordAnswer(command_id == -1 ? "contextmenu cancel" : "contextmenu run " + std::to_string(command_id));
  if (command_id != -1) executeCommand(run, command_id, flags);
  menuClosed(run);
}

// Answers once; on TID_UI at once, from elsewhere posted there. Dropped unanswered, it cancels. A
// callback of a RunContextMenu that declined is disconnected and does nothing.
class ContextMenuCallback : public CefRunContextMenuCallback {
 public:
  explicit ContextMenuCallback(RunPtr run) : run_(std::move(run)) {}
  ~ContextMenuCallback() override {
    RunPtr run = take();
    if (!run) return;
    if (CurrentlyOn(TID_UI)) {
      finishMenu(run, -1, EVENTFLAG_NONE);
    } else {
      RunTracked(TID_UI, [run] { finishMenu(run, -1, EVENTFLAG_NONE); });
    }
  }
  void Continue(int command_id, cef_event_flags_t flags) override { answer(command_id, flags); }
  void Cancel() override { answer(-1, EVENTFLAG_NONE); }
  void disconnect() { take(); }

 private:
  void answer(int command_id, cef_event_flags_t flags) {
    if (!CurrentlyOn(TID_UI)) {
      CefRefPtr<ContextMenuCallback> self = this;
      RunTracked(TID_UI, [self, command_id, flags] { self->answer(command_id, flags); });
      return;
    }
    RunPtr run = take();
    if (run) finishMenu(run, command_id, flags);
  }
  RunPtr take() {
    std::lock_guard<std::mutex> lock(mutex_);
    RunPtr run;
    run.swap(run_);
    return run;
  }
  std::mutex mutex_;
  RunPtr run_;  // guarded by mutex_; null once answered or disconnected
  FP_COUNTED_REFCOUNTING(ContextMenuCallback, kCallback);
};

// The parameters as CEF fills them: what the driver left empty comes from the browser and frame.
cef_test_driver::ContextMenu resolved(cef_test_driver::ContextMenu m, CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) {
  if (m.page_url.empty()) {
    CefRefPtr<CefFrame> main = b->GetMainFrame();
    m.page_url = main ? main->GetURL().ToString() : std::string();
  }
  if (m.frame_url.empty() && !f->IsMain()) m.frame_url = f->GetURL().ToString();
  if (m.unfiltered_link_url.empty()) m.unfiltered_link_url = m.link_url;
  if (m.type_flags < 0) {
    int flags = CM_TYPEFLAG_NONE;
    if (!m.page_url.empty()) flags |= CM_TYPEFLAG_PAGE;
    if (!m.frame_url.empty()) flags |= CM_TYPEFLAG_FRAME;
    if (!m.link_url.empty()) flags |= CM_TYPEFLAG_LINK;
    if (m.media_type != CM_MEDIATYPE_NONE) flags |= CM_TYPEFLAG_MEDIA;
    if (!m.selection_text.empty()) flags |= CM_TYPEFLAG_SELECTION;
    if (m.is_editable) flags |= CM_TYPEFLAG_EDITABLE;
    m.type_flags = flags;
  }
  return m;
}

// TID_UI: one context menu from start to the runtime's own menu (or to the handler's).
void openMenu(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, const cef_test_driver::ContextMenu& menu) {
  if (!b->IsValid() || !f->IsValid()) return;
  RunPtr run = std::make_shared<MenuRun>(MenuRun{b, f, resolved(menu, b, f)});
  // The runtime's default items.
  CefRefPtr<CefMenuModel> model = CreateContextMenuModel();
  model->AddItem(MENU_ID_BACK, "&Back");
  model->SetEnabled(MENU_ID_BACK, b->CanGoBack());
  model->AddItem(MENU_ID_FORWARD, "&Forward");
  model->SetEnabled(MENU_ID_FORWARD, b->CanGoForward());
  model->AddSeparator();
  model->AddItem(MENU_ID_RELOAD, "Re&load");
  CefRefPtr<CefContextMenuHandler> h = handlerFor(run);
  if (h)
    withParams(run, [&](CefRefPtr<CefContextMenuParams> p) {
      h->OnBeforeContextMenu(BrowserOut(b), FrameOut(f), p, model);
    });
  CefRefPtr<ContextMenuCallback> callback = new ContextMenuCallback(run);
  bool custom = false;
  if (h)
    withParams(run, [&](CefRefPtr<CefContextMenuParams> p) {
      custom = h->RunContextMenu(BrowserOut(b), FrameOut(f), p, model, callback.get());
    });
  const size_t count = model->GetCount();
  const int pick = menu.user_command;
  const bool pickable = pick != -1 && model->GetIndexOf(pick) >= 0 && model->IsEnabled(pick) && model->IsVisible(pick);
  DetachMenuModel(model);
  if (custom) return;  // the callback answers, now or later
  callback->disconnect();
  // The runtime's own menu, if there is anything to show.
  if (count > 0) RecordAnswer("contextmenu default " + std::to_string(count));
  finishMenu(run, count > 0 && pickable ? pick : -1, EVENTFLAG_NONE);
}

}  // namespace
}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY bool fpcef_driver_open_context_menu(int id, int64 frame_id, const cef_test_driver::ContextMenu& menu) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  CefRefPtr<CefFrame> f = FindLiveFrame(id, frame_id);
  return b && f && RunTracked(TID_UI, [b, f, menu] { openMenu(b, f, menu); });
}

FP_CEF_ENTRY bool fpcef_driver_context_menu(int id, int64 frame_id, int x, int y, const std::string& link,
                                            const std::string& selection) {
  cef_test_driver::ContextMenu menu;
  menu.x = x;
  menu.y = y;
  menu.link_url = link;
  menu.selection_text = selection;
  return fpcef_driver_open_context_menu(id, frame_id, menu);
}
