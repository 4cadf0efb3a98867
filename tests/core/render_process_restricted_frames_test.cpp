// The render process's record of restricted frames: the browser side's message marks a frame's next
// document, each document with a web host uses up the mark or is free, host-less documents are judged
// by their parents, a main frame's mark follows the browser's next main-frame document, and a browser
// that goes takes its records along.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/XJSRestrictedFrames.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"
#include "tests/core/render_process_frames.h"

namespace {

class RestrictedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = new XJSRestrictedFrames;
    browser_ = new PageBrowser(7);
    main_ = new PageFrame(browser_, 1, "https://page.test/");
  }
  // The browser side's message for frameId of browserId, as the render process receives it.
  static CefRefPtr<CefProcessMessage> browserBlock(int browserId, const std::string& frameText) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CefProcessMessage_BrowserBlock");
    message->GetArgumentList()->SetInt(0, browserId);
    message->GetArgumentList()->SetString(1, frameText);
    return message;
  }
  // The frame's next document, with a new URL, is there.
  void commit(CefRefPtr<PageFrame> frame, const std::string& url) {
    frame->navigate(url);
    record_->OnDocumentCreated(frame.get());
  }
  bool restricted(CefRefPtr<PageFrame> frame) { return record_->IsFrameRestricted(frame.get()); }

  CefRefPtr<XJSRestrictedFrames> record_;
  CefRefPtr<PageBrowser> browser_;
  CefRefPtr<PageFrame> main_;
};

TEST_F(RestrictedFrames, AMarkRestrictsTheFramesNextDocumentOnly) {
  ASSERT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "1")));
  EXPECT_FALSE(restricted(main_)) << "the document shown when the mark came stays as it was";
  commit(main_, "https://restricted.test/");
  EXPECT_TRUE(restricted(main_));
  commit(main_, "https://free.test/");
  EXPECT_FALSE(restricted(main_)) << "the next document without a mark works again";
  commit(main_, "https://restricted.test/again");
  EXPECT_FALSE(restricted(main_)) << "a mark is used up by its document";
}

TEST_F(RestrictedFrames, ARestrictedPageStaysRestrictedWhileItsFramesNextNavigationIsPending) {
  record_->MarkNextDocument(7, 1, true);
  commit(main_, "https://restricted.test/");
  // Its own navigation to another restricted page is let go on, and never commits (a download).
  record_->MarkNextDocument(7, 1, true);
  EXPECT_TRUE(restricted(main_));
  // The mark waits for the next document, whatever it is: restriction, never less.
  commit(main_, "https://free.test/");
  EXPECT_TRUE(restricted(main_));
  commit(main_, "https://free.test/next");
  EXPECT_FALSE(restricted(main_));
}

TEST_F(RestrictedFrames, AMainFrameMarkFollowsTheBrowsersNextMainFrameDocument) {
  // A mark for another browser than the one it arrived for: only that browser can tell its main frame,
  // so the mark is kept for a sub-frame of that identifier, even where the arriving browser's main frame
  // has it.
  CefRefPtr<PageBrowser> other = new PageBrowser(8);
  CefRefPtr<PageFrame> otherMain = new PageFrame(other, 100, "https://page.test/");
  ASSERT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(8, "1")));
  commit(otherMain, "https://restricted.test/");
  EXPECT_FALSE(restricted(otherMain));
  EXPECT_FALSE(restricted(main_));

  // Going to another site, the main frame commits in a new frame of its own.
  ASSERT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "1")));
  main_->detach();
  CefRefPtr<PageFrame> next = new PageFrame(browser_, 2, "https://restricted.test/");
  record_->OnDocumentCreated(next.get());
  EXPECT_TRUE(restricted(next));
  next->detach();
  CefRefPtr<PageFrame> after = new PageFrame(browser_, 3, "https://free.test/");
  record_->OnDocumentCreated(after.get());
  EXPECT_FALSE(restricted(after));
}

TEST_F(RestrictedFrames, HostlessDocumentsAreJudgedByTheirParentsAndKeepAWaitingMark) {
  CefRefPtr<PageFrame> child = new PageFrame(browser_, 10, "https://child.test/", main_);
  record_->MarkNextDocument(7, 1, true);
  commit(main_, "https://restricted.test/");
  const char* const hostless[] = {"about:blank", "about:srcdoc", "data:text/html,<p>x</p>",
                                  "blob:https://restricted.test/0b4c-11", "javascript:void(0)", ""};
  for (const char* url : hostless) {
    commit(child, url);
    EXPECT_TRUE(restricted(child)) << url << ": its parent can script it";
    CefRefPtr<PageFrame> grandchild = new PageFrame(browser_, 11, "about:blank", child);
    record_->OnDocumentCreated(grandchild.get());
    EXPECT_TRUE(restricted(grandchild)) << url << ": up to the main frame";
    grandchild->detach();
  }
  commit(child, "https://child.test/");
  EXPECT_FALSE(restricted(child)) << "a child with a web host is judged by its own record";

  // A sub-frame's mark survives its initial empty document and goes to the document with a host.
  commit(main_, "https://free.test/");
  CefRefPtr<PageFrame> frame = new PageFrame(browser_, 20, "", main_);
  ASSERT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "20")));
  commit(frame, "about:blank");
  EXPECT_FALSE(restricted(frame)) << "host-less in a free parent";
  commit(frame, "https://restricted.test/framed");
  EXPECT_TRUE(restricted(frame));
  EXPECT_FALSE(restricted(main_)) << "a child's restriction is its own";
  commit(frame, "about:blank");
  EXPECT_FALSE(restricted(frame)) << "its next, host-less document is the free parent's";
}

TEST_F(RestrictedFrames, ANewMainDocumentAndTheBrowsersEndDropTheRecords) {
  CefRefPtr<PageFrame> child = new PageFrame(browser_, 10, "https://child.test/", main_);
  record_->MarkNextDocument(7, 10, false);
  commit(child, "https://restricted.test/");
  ASSERT_TRUE(restricted(child));
  record_->MarkNextDocument(7, 11, false);  // a frame that never came
  commit(main_, "https://free.test/");
  EXPECT_FALSE(restricted(child)) << "the sub-frames went with the old main document";
  CefRefPtr<PageFrame> late = new PageFrame(browser_, 11, "https://restricted.test/", main_);
  record_->OnDocumentCreated(late.get());
  EXPECT_FALSE(restricted(late)) << "its mark went with them";

  CefRefPtr<PageBrowser> other = new PageBrowser(8);
  CefRefPtr<PageFrame> otherMain = new PageFrame(other, 100, "https://free.test/");
  record_->MarkNextDocument(7, 1, true);
  record_->MarkNextDocument(8, 100, true);
  commit(main_, "https://restricted.test/");
  commit(otherMain, "https://restricted.test/");
  record_->MarkNextDocument(7, 1, true);
  record_->RemoveBrowser(7);
  EXPECT_FALSE(restricted(main_));
  commit(main_, "https://restricted.test/next");
  EXPECT_FALSE(restricted(main_)) << "the waiting mark went too";
  EXPECT_TRUE(restricted(otherMain)) << "another browser keeps its own";
}

TEST_F(RestrictedFrames, OnlyTheBrowserSidesMessageMarksAndAFrameThatLeftItsBrowserIsRestricted) {
  CefRefPtr<CefProcessMessage> wrongName = CefProcessMessage::Create("CefProcessMessage_Browserblock");
  wrongName->GetArgumentList()->SetInt(0, 7);
  wrongName->GetArgumentList()->SetString(1, "1");
  CefRefPtr<CefProcessMessage> oneArgument = CefProcessMessage::Create("CefProcessMessage_BrowserBlock");
  oneArgument->GetArgumentList()->SetInt(0, 7);
  CefRefPtr<CefProcessMessage> idAsText = browserBlock(7, "1");
  idAsText->GetArgumentList()->SetString(0, "7");
  CefRefPtr<CefProcessMessage> frameAsInt = browserBlock(7, "1");
  frameAsInt->GetArgumentList()->SetInt(1, 1);
  const std::pair<const char*, CefRefPtr<CefProcessMessage>> refused[] = {
      {"null", nullptr},
      {"another name", wrongName},
      {"one argument", oneArgument},
      {"browser as text", idAsText},
      {"frame as int", frameAsInt},
      {"empty frame", browserBlock(7, "")},
      {"trailing text", browserBlock(7, "1x")},
      {"plus sign", browserBlock(7, "+1")},
      {"leading space", browserBlock(7, " 1")},
      {"hexadecimal", browserBlock(7, "0x1")},
      {"past 64 bits", browserBlock(7, "9223372036854775808")},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(record_->OnProcessMessage(browser_.get(), c.second)) << c.first;
    commit(main_, "https://page.test/");
    EXPECT_FALSE(restricted(main_)) << c.first;
  }

  // Identifiers at the ends of the range, and a frame the render process does not know yet.
  CefRefPtr<PageFrame> highest = new PageFrame(browser_, INT64_MAX, "https://a.test/", main_);
  CefRefPtr<PageFrame> negative = new PageFrame(browser_, -5, "https://b.test/", main_);
  EXPECT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "9223372036854775807")));
  EXPECT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "-5")));
  EXPECT_TRUE(record_->OnProcessMessage(browser_.get(), browserBlock(7, "30")));
  commit(highest, "https://a.test/");
  commit(negative, "https://b.test/");
  CefRefPtr<PageFrame> unknown = new PageFrame(browser_, 30, "https://c.test/", main_);
  record_->OnDocumentCreated(unknown.get());
  EXPECT_TRUE(restricted(highest));
  EXPECT_TRUE(restricted(negative));
  EXPECT_TRUE(restricted(unknown));
  EXPECT_FALSE(restricted(main_));

  EXPECT_FALSE(record_->IsFrameRestricted(nullptr)) << "no frame: not a page's document";

  // Host-less frames nested deeper than any page nests them: a broken chain, restricted however free
  // the frame at its top is.
  std::vector<CefRefPtr<PageFrame>> chain{main_};
  for (int64 id = 1000; id < 1000 + 1100; ++id) chain.push_back(new PageFrame(browser_, id, "about:blank", chain.back()));
  EXPECT_FALSE(restricted(chain[1000])) << "a thousand levels are still judged by the free main frame";
  EXPECT_TRUE(restricted(chain.back()));
  unknown->detach();
  EXPECT_TRUE(restricted(unknown)) << "detached";
}

TEST(RestrictedFramesOfTheProcess, OneRecordServesTheWholeRenderProcess) {
  CefRefPtr<XJSRestrictedFrames> first = renderRestrictedFrames();
  ASSERT_TRUE(first);
  EXPECT_EQ(renderRestrictedFrames().get(), first.get());
}

TEST(FrameUrls, AWebHostIsAHostOfTheUrl) {
  for (const char* url : {"https://a.test/", "http://a.test:8080/x", "ws://a.test/", "file://server/share/x"})
    EXPECT_TRUE(frameUrlHasWebHost(url)) << url;
  for (const char* url : {"", "about:blank", "about:srcdoc", "data:,x", "blob:https://a.test/uuid", "file:///x",
                          "javascript:1", "not a url"})
    EXPECT_FALSE(frameUrlHasWebHost(url)) << url;
}

}  // namespace
