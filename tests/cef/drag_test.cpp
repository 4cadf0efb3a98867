// Drag data as CEF's header describes it: a link, a text or HTML fragment, files dragged in, a file
// dragged out with its contents ("if writer is NULL this method will return the size of the file
// contents"), and an image with its hotspot. CefDragData::Create gives writable data; the drag-enter
// event gets read-only data, whose setters change nothing; a clone is writable again.
#include <functional>
#include <string>
#include <vector>

#include "include/cef_drag_handler.h"
#include "one_browser_fixture.h"

namespace {

class Sink : public CefWriteHandler {
 public:
  size_t Write(const void* ptr, size_t size, size_t n) override {
    bytes.append(static_cast<const char*>(ptr), size * n);
    return n;
  }
  int Seek(int64, int) override { return -1; }
  int64 Tell() override { return static_cast<int64>(bytes.size()); }
  int Flush() override { return 0; }
  bool MayBlock() override { return false; }
  std::string bytes;
  IMPLEMENT_REFCOUNTING(Sink);
};

std::string kinds(CefRefPtr<CefDragData> d) {
  return std::string(d->IsLink() ? "link " : "") + (d->IsFragment() ? "fragment " : "") + (d->IsFile() ? "file " : "");
}

TEST(DragDataTest, WhatTheDataIsFollowsItsContents) {
  struct Case {
    const char* what;
    std::function<void(CefRefPtr<CefDragData>)> fill;
    const char* kinds;
  };
  const Case cases[] = {
      {"nothing", [](CefRefPtr<CefDragData>) {}, "fragment "},
      {"a link", [](CefRefPtr<CefDragData> d) { d->SetLinkURL("http://x/"); }, "link "},
      {"no URL is no link", [](CefRefPtr<CefDragData> d) { d->SetLinkURL("not a url"); }, "fragment "},
      {"text", [](CefRefPtr<CefDragData> d) { d->SetFragmentText("words"); }, "fragment "},
      {"files", [](CefRefPtr<CefDragData> d) { d->AddFile("/tmp/a.txt", ""); }, "file "},
      {"a link with files", [](CefRefPtr<CefDragData> d) {
         d->SetLinkURL("http://x/");
         d->AddFile("/tmp/a.txt", "");
       },
       "link file "},
      {"files cleared", [](CefRefPtr<CefDragData> d) {
         d->AddFile("/tmp/a.txt", "");
         d->ClearFilenames();
       },
       "fragment "},
  };
  for (const Case& c : cases) {
    CefRefPtr<CefDragData> d = CefDragData::Create();
    ASSERT_FALSE(d->IsReadOnly());
    c.fill(d);
    EXPECT_EQ(kinds(d), c.kinds) << c.what;
  }
  CefRefPtr<CefDragData> d = CefDragData::Create();
  d->SetLinkURL("not a url");
  EXPECT_EQ(d->GetLinkURL().ToString(), "");
  EXPECT_FALSE(d->HasImage());
  EXPECT_FALSE(d->GetImage());
  EXPECT_EQ(d->GetFileContents(nullptr), 0u);
}

// Names are appended to what the caller's list holds: a file's display name, else its path's last part.
TEST(DragDataTest, FileNamesAreAppended) {
  CefRefPtr<CefDragData> d = CefDragData::Create();
  std::vector<CefString> names = {"kept"};
  EXPECT_FALSE(d->GetFileNames(names));
  d->AddFile("/home/u/report.pdf", "");
  d->AddFile("C:\\docs\\notes.txt", "");
  d->AddFile("/tmp/x", "Shown");
  EXPECT_TRUE(d->GetFileNames(names));
  std::vector<std::string> out;
  for (const CefString& n : names) out.push_back(n.ToString());
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "report.pdf", "notes.txt", "Shown"}));
}

class DragClient : public OneBrowserClient, public CefDragHandler {
 public:
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> data, DragOperationsMask mask) override {
    on_ui = CefCurrentlyOn(TID_UI);
    seen = data;
    seen_mask = mask;
    return cancel;
  }
  CefRefPtr<CefDragData> seen;
  DragOperationsMask seen_mask = DRAG_OPERATION_NONE;
  bool on_ui = false;
  bool cancel = false;
  IMPLEMENT_REFCOUNTING(DragClient);
};

class DragEnterTest : public OneBrowserTest<DragClient> {
 protected:
  void SetUp() override {
    OneBrowserTest::SetUp();
    ASSERT_TRUE(openBrowser("about:blank"));
  }
  void dropKept() override { client_->seen = nullptr; }
};

TEST_F(DragEnterTest, TheHandlerGetsReadOnlyDataWithEverythingDragged) {
  // The drag image: a 2x1 PNG made through the runtime's own image.
  CefRefPtr<CefImage> picture = CefImage::CreateImage();
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(picture->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, pixels, sizeof pixels));
  int width = 0, height = 0;
  CefRefPtr<CefBinaryValue> png = picture->GetAsPNG(1.0f, true, width, height);
  ASSERT_TRUE(png);
  cef_test_driver::DragData data;
  data.link_url = "http://x/";
  data.link_title = "X";
  data.link_metadata = "meta";
  data.fragment_text = "text";
  data.fragment_html = "<b>text</b>";
  data.fragment_base_url = "http://base/";
  data.files = {{"/tmp/a.txt", "A"}};
  data.file_name = "out.bin";
  data.file_contents = std::string("\x00\x01\x02\x03\x04", 5);
  data.image_png.resize(png->GetSize());
  png->GetData(&data.image_png[0], data.image_png.size(), 0);
  data.image_hotspot_x = 1;
  data.image_hotspot_y = 2;
  ASSERT_TRUE(cef_test_driver::DragEnter(browserId(), data,
                                         static_cast<cef_drag_operations_mask_t>(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  CefRefPtr<CefDragData> d = client_->seen;
  ASSERT_TRUE(d);
  EXPECT_TRUE(client_->on_ui);
  EXPECT_EQ(client_->seen_mask, DRAG_OPERATION_COPY | DRAG_OPERATION_LINK);
  EXPECT_TRUE(d->IsReadOnly());
  EXPECT_EQ(kinds(d), "file ") << "a file dragged out is no link, whatever URL it carries";
  EXPECT_EQ(d->GetLinkURL().ToString(), "http://x/");
  EXPECT_EQ(d->GetLinkTitle().ToString(), "X");
  EXPECT_EQ(d->GetLinkMetadata().ToString(), "meta");
  EXPECT_EQ(d->GetFragmentText().ToString(), "text");
  EXPECT_EQ(d->GetFragmentHtml().ToString(), "<b>text</b>");
  EXPECT_EQ(d->GetFragmentBaseURL().ToString(), "http://base/");
  EXPECT_EQ(d->GetFileName().ToString(), "out.bin");
  EXPECT_EQ(d->GetFileContents(nullptr), 5u) << "a null writer asks for the size";
  CefRefPtr<Sink> sink = new Sink();
  EXPECT_EQ(d->GetFileContents(CefStreamWriter::CreateForHandler(sink)), 5u);
  EXPECT_EQ(sink->bytes, data.file_contents);
  std::vector<CefString> names;
  EXPECT_TRUE(d->GetFileNames(names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].ToString(), "A");
  ASSERT_TRUE(d->HasImage());
  CefRefPtr<CefImage> image = d->GetImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 2u);
  EXPECT_EQ(d->GetImageHotspot().x, 1);
  EXPECT_EQ(d->GetImageHotspot().y, 2);

  // Read-only: nothing changes it.
  d->SetLinkURL("http://changed/");
  d->SetFragmentText("changed");
  d->ResetFileContents();
  d->AddFile("/tmp/b.txt", "");
  d->ClearFilenames();
  EXPECT_EQ(d->GetLinkURL().ToString(), "http://x/");
  EXPECT_EQ(d->GetFragmentText().ToString(), "text");
  EXPECT_EQ(d->GetFileContents(nullptr), 5u);
  names.clear();
  d->GetFileNames(names);
  EXPECT_EQ(names.size(), 1u);

  // A clone is writable, and shares the image (IsSame).
  CefRefPtr<CefDragData> clone = d->Clone();
  EXPECT_FALSE(clone->IsReadOnly());
  EXPECT_TRUE(clone->GetImage()->IsSame(image));
  clone->ResetFileContents();
  EXPECT_EQ(kinds(clone), "link file ");
  EXPECT_EQ(clone->GetFileContents(nullptr), 0u);
  EXPECT_EQ(d->GetFileContents(nullptr), 5u) << "the original keeps its own";
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"drag default"});
}

TEST_F(DragEnterTest, TheHandlersTrueCancelsTheDrag) {
  client_->cancel = true;
  cef_test_driver::DragData data;
  data.fragment_text = "t";
  ASSERT_TRUE(cef_test_driver::DragEnter(browserId(), data, DRAG_OPERATION_EVERY));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(kinds(client_->seen), "fragment ");
  EXPECT_FALSE(client_->seen->HasImage());
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"drag cancel"});
  EXPECT_FALSE(cef_test_driver::DragEnter(999, data, DRAG_OPERATION_EVERY)) << "no such browser";
}

}  // namespace
