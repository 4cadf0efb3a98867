// Context menus as CEF's context-menu handler describes them: OnBeforeContextMenu with the default
// model, RunContextMenu (a handler may show the menu itself and answer later through the
// callback, from any thread), OnContextMenuCommand for the chosen command, then
// OnContextMenuDismissed. Each callback gets parameters of its own that are invalid after it
// ("do not keep references to params outside of this callback"), and the model is the menu's:
// usable on TID_UI while its events run, not after.
#include <string>
#include <thread>
#include <vector>

#include "one_browser_fixture.h"

namespace {

using cef_test_driver::Page;

// What a parameters object says, in one line.
std::string describe(CefRefPtr<CefContextMenuParams> p) {
  std::vector<CefString> suggestions = {"stale"};
  const bool has = p->GetDictionarySuggestions(suggestions);
  std::string s = std::to_string(p->GetXCoord()) + "," + std::to_string(p->GetYCoord()) + " flags " +
                  std::to_string(p->GetTypeFlags()) + " link " + p->GetLinkUrl().ToString() + " unfiltered " +
                  p->GetUnfilteredLinkUrl().ToString() + " source " + p->GetSourceUrl().ToString() + " image " +
                  (p->HasImageContents() ? "1" : "0") + " title " + p->GetTitleText().ToString() + " page " +
                  p->GetPageUrl().ToString() + " frame " + p->GetFrameUrl().ToString() + " charset " +
                  p->GetFrameCharset().ToString() + " media " + std::to_string(p->GetMediaType()) + "/" +
                  std::to_string(p->GetMediaStateFlags()) + " selection " + p->GetSelectionText().ToString() +
                  " misspelled " + p->GetMisspelledWord().ToString() + " suggestions " + (has ? "1" : "0");
  for (const CefString& w : suggestions) s += ":" + w.ToString();
  s += std::string(" editable ") + (p->IsEditable() ? "1" : "0") + " spellcheck " + (p->IsSpellCheckEnabled() ? "1" : "0") +
       " edit " + std::to_string(p->GetEditStateFlags()) + " custom " + (p->IsCustomMenu() ? "1" : "0");
  return s;
}

class MenuClient : public OneBrowserClient, public CefContextMenuHandler {
 public:
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }

  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    events.push_back("before " + std::to_string(model->GetCount()) + (frame->IsMain() ? " main" : " sub"));
    first_params = describe(params);
    kept_params.push_back(params);
    kept_model = model;
    if (clear_model) model->Clear();
    if (add_item) model->AddItem(MENU_ID_USER_FIRST, "Mine");
  }
  bool RunContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefMenuModel> model, CefRefPtr<CefRunContextMenuCallback> callback) override {
    events.push_back("run " + std::to_string(model->GetCount()) +
                     (params.get() == kept_params.front().get() ? " same params" : " params of its own") +
                     (describe(params) == first_params ? "" : " (different values)"));
    kept_params.push_back(params);
    // The model is still the handler's to read here, on TID_UI; not on another thread.
    int elsewhere = -2;
    std::thread([&] { elsewhere = static_cast<int>(model->GetCount()); }).join();
    if (elsewhere != 0) events.push_back("model answered off TID_UI");
    if (!run) return false;
    if (answer_now) callback->Continue(model->GetCommandIdAt(model->GetCount() - 1), EVENTFLAG_SHIFT_DOWN);
    else kept_callback = callback;
    return true;
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                            int command_id, EventFlags flags) override {
    events.push_back("command " + std::to_string(command_id) + " flags " + std::to_string(flags) +
                     (CefCurrentlyOn(TID_UI) ? "" : " off the UI thread") +
                     (describe(params) == first_params ? "" : " (different values)"));
    kept_params.push_back(params);
    return handle_command;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override { events.push_back("dismissed"); }

  bool run = true, answer_now = true, handle_command = true, clear_model = false, add_item = true;
  std::vector<std::string> events;
  std::string first_params;
  std::vector<CefRefPtr<CefContextMenuParams>> kept_params;
  CefRefPtr<CefMenuModel> kept_model;
  CefRefPtr<CefRunContextMenuCallback> kept_callback;
  IMPLEMENT_REFCOUNTING(MenuClient);
};

class ContextMenuTest : public OneBrowserTest<MenuClient> {
 protected:
  void SetUp() override {
    OneBrowserTest::SetUp();
    Page page;
    page.sub_frames = {{"child", "http://c.test/"}};
    cef_test_driver::DefinePage("http://p.test/", page);
    cef_test_driver::DefinePage("http://c.test/", Page());
    ASSERT_TRUE(openBrowser("http://p.test/"));
    id_ = browserId();
  }
  void dropKept() override {
    client_->kept_params.clear();
    client_->kept_model = nullptr;
    client_->kept_callback = nullptr;
  }
  bool openMenu(const cef_test_driver::ContextMenu& menu, int64 frame_id = 0) {
    return cef_test_driver::OpenContextMenu(id_, frame_id, menu) && cef_test_driver::RunUntilIdle();
  }
  int id_ = 0;
};

TEST_F(ContextMenuTest, EveryParameterReachesTheHandlerAsTheDriverSetIt) {
  cef_test_driver::ContextMenu menu;
  menu.x = 11;
  menu.y = 22;
  menu.type_flags = CM_TYPEFLAG_MEDIA | CM_TYPEFLAG_EDITABLE;
  menu.link_url = "http://link/";
  menu.unfiltered_link_url = "javascript:go()";
  menu.source_url = "http://img/";
  menu.has_image_contents = true;
  menu.title_text = "alt";
  menu.page_url = "http://page/";
  menu.frame_url = "http://frame/";
  menu.frame_charset = "ISO-8859-1";
  menu.media_type = CM_MEDIATYPE_IMAGE;
  menu.media_state_flags = CM_MEDIAFLAG_IN_ERROR;
  menu.selection_text = "sel";
  menu.misspelled_word = "teh";
  menu.dictionary_suggestions = {"the", "tea"};
  menu.is_editable = true;
  menu.is_spell_check_enabled = true;
  menu.edit_state_flags = CM_EDITFLAG_CAN_UNDO;
  menu.is_custom_menu = true;
  ASSERT_TRUE(openMenu(menu));
  EXPECT_EQ(client_->first_params,
            "11,22 flags 40 link http://link/ unfiltered javascript:go() source http://img/ image 1 title alt page "
            "http://page/ frame http://frame/ charset ISO-8859-1 media 1/1 selection sel misspelled teh suggestions "
            "1:the:tea editable 1 spellcheck 1 edit 1 custom 1")
      << "the suggestions are CEF's list alone, what the vector held before is gone";
}

// Left to the runtime, the flags and URLs come from the frame the menu opened on: the page's URL
// always, the frame's only for a sub-frame, as in CEF.
TEST_F(ContextMenuTest, WhatTheDriverLeavesOutComesFromTheFrame) {
  cef_test_driver::ContextMenu menu;
  menu.link_url = "http://link/";
  menu.selection_text = "words";
  ASSERT_TRUE(openMenu(menu));
  EXPECT_EQ(client_->first_params.substr(0, client_->first_params.find(" source")),
            "0,0 flags 21 link http://link/ unfiltered http://link/")
      << "page, link and selection";
  EXPECT_NE(client_->first_params.find("page http://p.test/ frame  charset UTF-8"), std::string::npos)
      << client_->first_params;

  std::vector<int64> ids;
  client_->browser->GetFrameIdentifiers(ids);
  int64 child = 0;
  for (int64 i : ids)
    if (i != client_->browser->GetMainFrame()->GetIdentifier()) child = i;
  ASSERT_NE(child, 0);
  client_->events.clear();
  ASSERT_TRUE(openMenu(cef_test_driver::ContextMenu(), child));
  EXPECT_EQ(client_->events.front(), "before 4 sub");
  EXPECT_EQ(client_->first_params.substr(0, client_->first_params.find(" link")), "0,0 flags 3");
  EXPECT_NE(client_->first_params.find("page http://p.test/ frame http://c.test/"), std::string::npos);
}

// CEF's order, each callback with parameters of its own that are invalid once it returned, and the
// model the handler filled in OnBeforeContextMenu, invalid once RunContextMenu returned.
TEST_F(ContextMenuTest, ACommandChosenAtOnceComesBeforeTheDismissalAndNothingStaysUsable) {
  ASSERT_TRUE(openMenu(cef_test_driver::ContextMenu()));
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 5 params of its own",
                                                       "command 26500 flags 2", "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"contextmenu run 26500"});
  ASSERT_EQ(client_->kept_params.size(), 3u);
  for (const auto& p : client_->kept_params) {
    EXPECT_EQ(p->GetXCoord(), 0);
    EXPECT_EQ(p->GetPageUrl().ToString(), "") << "detached after its callback";
    EXPECT_EQ(p->GetTypeFlags(), CM_TYPEFLAG_NONE);
  }
  EXPECT_NE(client_->kept_params[0].get(), client_->kept_params[2].get());
  CefRefPtr<CefMenuModel> model = client_->kept_model;
  EXPECT_EQ(model->GetCount(), 0u) << "the menu is done: its model answers nothing";
  EXPECT_FALSE(model->AddItem(1, "late"));
  EXPECT_EQ(model->GetIndexOf(MENU_ID_USER_FIRST), -1);
}

// RunContextMenu may keep the callback and answer later, from any thread: the command and the
// dismissal then come on TID_UI, once; a second answer does nothing.
TEST_F(ContextMenuTest, AKeptCallbackAnswersLaterFromAnyThreadAndOnlyOnce) {
  client_->answer_now = false;
  ASSERT_TRUE(openMenu(cef_test_driver::ContextMenu()));
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 5 params of its own"}));
  ASSERT_TRUE(client_->kept_callback);
  CefRefPtr<CefRunContextMenuCallback> callback = client_->kept_callback;
  std::thread([callback] { callback->Continue(MENU_ID_USER_FIRST, EVENTFLAG_NONE); }).join();
  EXPECT_EQ(client_->events.size(), 2u) << "posted to TID_UI";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  callback->Cancel();
  callback->Continue(MENU_ID_BACK, EVENTFLAG_NONE);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 5 params of its own", "command 26500 flags 0",
                                                       "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"contextmenu run 26500"});
}

TEST_F(ContextMenuTest, ACancelledOrDroppedCallbackOnlyDismisses) {
  client_->answer_now = false;
  ASSERT_TRUE(openMenu(cef_test_driver::ContextMenu()));
  client_->kept_callback->Cancel();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->events.back(), "dismissed");
  EXPECT_EQ(client_->events.size(), 3u) << "no command";

  client_->events.clear();
  ASSERT_TRUE(openMenu(cef_test_driver::ContextMenu()));
  ASSERT_TRUE(client_->kept_callback);
  client_->kept_callback = nullptr;  // dropped unanswered: a cancel
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 5 params of its own", "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), (std::vector<std::string>{"contextmenu cancel", "contextmenu cancel"}));
}

// A handler that declines leaves the menu to the runtime: the user picks the driver's command
// there (OnContextMenuCommand, and the runtime's default handling when it declines too) or
// dismisses it; the callback of the declined RunContextMenu does nothing.
TEST_F(ContextMenuTest, TheRuntimesOwnMenuRunsWhatTheUserPicks) {
  client_->run = false;
  client_->handle_command = false;
  cef_test_driver::ContextMenu menu;
  menu.user_command = MENU_ID_RELOAD;
  cef_test_driver::ClearRecords();
  ASSERT_TRUE(openMenu(menu));
  EXPECT_EQ(client_->events,
            (std::vector<std::string>{"before 4 main", "run 5 params of its own", "command 102 flags 0", "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(),
            (std::vector<std::string>{"contextmenu default 5", "contextmenu run 102", "contextmenu default command 102"}));
  EXPECT_EQ(cef_test_driver::LoadedUrls(), (std::vector<std::string>{"http://p.test/", "http://c.test/"}))
      << "the default handling of Reload reloaded the page";

  // Back is disabled without a page to go back to: the user cannot pick it.
  client_->events.clear();
  cef_test_driver::ClearRecords();
  menu.user_command = MENU_ID_BACK;
  ASSERT_TRUE(openMenu(menu));
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 5 params of its own", "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), (std::vector<std::string>{"contextmenu default 5", "contextmenu cancel"}));

  // A cleared model shows nothing.
  client_->events.clear();
  cef_test_driver::ClearRecords();
  client_->clear_model = true;
  client_->add_item = false;
  ASSERT_TRUE(openMenu(menu));
  EXPECT_EQ(client_->events, (std::vector<std::string>{"before 4 main", "run 0 params of its own", "dismissed"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"contextmenu cancel"});
}

// A menu model belongs to the thread that made it: CreateMenuModel on TID_UI only while CEF runs,
// and every method refuses elsewhere.
TEST_F(ContextMenuTest, AMenuModelAnswersOnItsOwnThreadOnly) {
  class Delegate : public CefMenuModelDelegate {
   public:
    void ExecuteCommand(CefRefPtr<CefMenuModel>, int, cef_event_flags_t) override {}
    IMPLEMENT_REFCOUNTING(Delegate);
  };
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(new Delegate());
  ASSERT_TRUE(model);
  ASSERT_TRUE(model->AddItem(1, "One"));
  CefRefPtr<CefMenuModel> sub = model->AddSubMenu(2, "More");
  ASSERT_TRUE(sub);
  bool made_elsewhere = true;
  std::vector<std::string> elsewhere;
  std::thread([&] {
    made_elsewhere = CefMenuModel::CreateMenuModel(new Delegate()) != nullptr;
    if (model->GetCount() != 0) elsewhere.push_back("GetCount");
    if (model->AddItem(3, "Three")) elsewhere.push_back("AddItem");
    if (model->GetIndexOf(1) != -1) elsewhere.push_back("GetIndexOf");
    if (!model->GetLabel(1).empty()) elsewhere.push_back("GetLabel");
    if (model->SetChecked(1, true)) elsewhere.push_back("SetChecked");
    if (model->GetSubMenu(2)) elsewhere.push_back("GetSubMenu");
    if (sub->AddItem(4, "Four")) elsewhere.push_back("sub AddItem");
    cef_color_t color = 0;
    if (model->GetColor(-1, CEF_MENU_COLOR_TEXT, color)) elsewhere.push_back("GetColor");
  }).join();
  EXPECT_FALSE(made_elsewhere);
  EXPECT_TRUE(elsewhere.empty()) << "answered off its thread: " << elsewhere.front();
  EXPECT_EQ(model->GetCount(), 2u) << "nothing changed from there";
  EXPECT_EQ(sub->GetCount(), 0u);
}

}  // namespace
