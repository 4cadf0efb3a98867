// A browser's navigation history as CEF's browser host hands it out: GetNavigationEntries visits the
// entries in order on TID_UI (the current one alone with current_only), each entry lent for its
// Visit; GetVisibleNavigationEntry answers on TID_UI only. An entry tells its URL, the URL before
// redirects, title, transition, HTTP status, completion time and SSL state. A frame's GetSource and
// GetText give its document's markup and text.
#include <string>
#include <thread>
#include <vector>

#include "include/cef_string_visitor.h"
#include "one_browser_fixture.h"

namespace {

using cef_test_driver::Page;

// The client doubles as the browser's load handler and asks for the visible entry at both ends of
// a load, so a test can compare what the entry told before and after its page had loaded.
class HistoryClient : public OneBrowserClient, public CefLoadHandler {
 public:
  // CefClient's own version returns null, and without this override neither load callback would
  // run and `seen` would stay empty.
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  // What the visible entry says while its page loads and once it has loaded.
  void OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, TransitionType) override {
    // Sub-frames are skipped so that one page load gives one start note and one end note. Load
    // callbacks run on TID_UI, which is where the visible entry can be asked for.
    if (f->IsMain()) seen.push_back("start " + describe(b->GetHost()->GetVisibleNavigationEntry()));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int) override {
    if (f->IsMain()) seen.push_back("end " + describe(b->GetHost()->GetVisibleNavigationEntry()));
  }
  static std::string describe(CefRefPtr<CefNavigationEntry> e) {
    if (!e) return "none";
    return e->GetURL().ToString() + " completed " + (e->GetCompletionTime().year != 0 ? "yes" : "no");
  }

  std::vector<std::string> seen;
  IMPLEMENT_REFCOUNTING(HistoryClient);
};

// Records each visit; keeps the entries; stops after `limit` visits.
class Visitor : public CefNavigationEntryVisitor {
 public:
  // The default limit is far above the three entries the longest history here has, so without an
  // argument the walk runs to its end.
  explicit Visitor(int limit = 1000) : limit_(limit) {}
  bool Visit(CefRefPtr<CefNavigationEntry> entry, bool current, int index, int total) override {
    visits.push_back(entry->GetURL().ToString() + (current ? " current " : " ") + std::to_string(index) + "/" +
                     std::to_string(total) + (CefCurrentlyOn(TID_UI) ? "" : " off the UI thread") +
                     (entry->IsValid() ? "" : " invalid"));
    // The reference keeps the object alive past the visit but not what it can tell. The string
    // above therefore has to be built here, during the visit.
    kept.push_back(entry);
    // The visit just noted is already counted, so a limit of 1 returns false on the first visit (1
    // < 1) and exactly one entry is seen.
    return static_cast<int>(visits.size()) < limit_;
  }
  std::vector<std::string> visits;
  std::vector<CefRefPtr<CefNavigationEntry>> kept;

 private:
  const int limit_;
  IMPLEMENT_REFCOUNTING(Visitor);
};

// Holds the last string delivered and counts the deliveries, so one visitor can serve several
// requests and still show how often it was called.
class StringVisitor : public CefStringVisitor {
 public:
  void Visit(const CefString& string) override {
    text = string.ToString();
    on_ui = CefCurrentlyOn(TID_UI);
    ++calls;
  }
  std::string text;
  bool on_ui = false;
  int calls = 0;
  IMPLEMENT_REFCOUNTING(StringVisitor);
};

// Gives each test the same small web: a plain page, a 404 page, a redirect and the https page it
// leads to. Tests build their histories by moving between these.
class HistoryTest : public OneBrowserTest<HistoryClient> {
 protected:
  void SetUp() override {
    OneBrowserTest::SetUp();
    Page a;
    a.title = "A";
    cef_test_driver::DefinePage("http://a.test/", a);
    Page b;
    b.title = "B";
    // Page a leaves its status alone and its entry reads 200, so an entry reading 404 must have
    // taken the status from its own page.
    b.status = 404;
    cef_test_driver::DefinePage("http://b.test/", b);
    Page redirect;
    redirect.redirect_to = "https://s.test/page";
    cef_test_driver::DefinePage("http://r.test/", redirect);
    Page secure;
    secure.has_certificate = true;
    secure.certificate.subject.common_name = "s.test";
    cef_test_driver::DefinePage("https://s.test/page", secure);  // no title of its own
  }
  // Uses EXPECT because an ASSERT returns without a value and cannot stand in a method that
  // returns one. Callers check the returned browser with ASSERT_TRUE before using it.
  CefRefPtr<CefBrowser> open(const std::string& url) {
    EXPECT_TRUE(openBrowser(url));
    return client_->browser;
  }
  // Waits until the navigation has settled, so the next step starts from a finished history. A
  // failing ASSERT here leaves only this helper, and the calling test goes on.
  void follow(CefRefPtr<CefBrowser> b, const std::string& url) {
    ASSERT_TRUE(cef_test_driver::NavigateFrame(b->GetIdentifier(), 0, url, true));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  }
};

TEST_F(HistoryTest, EntriesAreVisitedInOrderOnTheUiThreadWithTheCurrentOneMarked) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  follow(b, "http://b.test/");
  follow(b, "http://r.test/");
  // Going back moves the current mark from index 2 to index 1 and drops nothing, so the total
  // below is still 3.
  b->GoBack();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());

  CefRefPtr<Visitor> all = new Visitor();
  // The test runs on TID_UI, so the visits are over when the call returns and can be compared
  // without running the message loop.
  b->GetHost()->GetNavigationEntries(all, false);
  EXPECT_EQ(all->visits, (std::vector<std::string>{"http://a.test/ 0/3", "http://b.test/ current 1/3",
                                                   "https://s.test/page 2/3"}));
  CefRefPtr<Visitor> current = new Visitor();
  b->GetHost()->GetNavigationEntries(current, true);
  // With current_only the index and total still count the whole history: 1/3, not 0/1.
  EXPECT_EQ(current->visits, std::vector<std::string>{"http://b.test/ current 1/3"});
  // The visitor's false ends the walk.
  CefRefPtr<Visitor> first = new Visitor(1);
  b->GetHost()->GetNavigationEntries(first, false);
  EXPECT_EQ(first->visits, std::vector<std::string>{"http://a.test/ 0/3"});
  b->GetHost()->GetNavigationEntries(nullptr, false);  // nothing to visit with

  // Asked from another thread, the visits come on TID_UI.
  CefRefPtr<Visitor> elsewhere = new Visitor();
  CefRefPtr<CefBrowserHost> host = b->GetHost();
  // The lambda holds its own references to host and visitor. Joining first means that a visit made
  // on the asking thread would already show in the check that follows.
  std::thread([host, elsewhere] { host->GetNavigationEntries(elsewhere, false); }).join();
  EXPECT_TRUE(elsewhere->visits.empty()) << "not on the asking thread";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  // Equal strings also prove the thread, because a visit elsewhere would have added " off the UI
  // thread".
  EXPECT_EQ(elsewhere->visits, all->visits);
}

// CEF detaches each entry once its Visit returned: one kept after it is invalid and reads empty.
TEST_F(HistoryTest, AnEntryKeptAfterItsVisitIsInvalidAndReadsEmpty) {
  CefRefPtr<CefBrowser> b = open("http://r.test/");
  ASSERT_TRUE(b);
  CefRefPtr<Visitor> visitor = new Visitor();
  b->GetHost()->GetNavigationEntries(visitor, true);
  // No " invalid" in the note shows that the entry was still good during its visit, so the empty
  // answers below come from the visit having ended.
  ASSERT_EQ(visitor->visits, std::vector<std::string>{"https://s.test/page current 0/1"});
  CefRefPtr<CefNavigationEntry> kept = visitor->kept.front();
  EXPECT_FALSE(kept->IsValid());
  EXPECT_EQ(kept->GetURL().ToString(), "");
  EXPECT_EQ(kept->GetOriginalURL().ToString(), "");
  EXPECT_EQ(kept->GetHttpStatusCode(), 0);
  // A live entry can report TT_EXPLICIT too, as the first entry does in the next test, so this
  // value alone does not mark an entry as invalid.
  EXPECT_EQ(kept->GetTransitionType(), TT_EXPLICIT);
  EXPECT_EQ(kept->GetCompletionTime().year, 0);
  EXPECT_FALSE(kept->GetSSLStatus());
}

TEST_F(HistoryTest, AnEntryTellsWhereItsNavigationWentAndHowItEnded) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  follow(b, "http://r.test/");
  follow(b, "http://b.test/");
  b->GoBack();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());

  // Plain copies of what each entry told, since the entries themselves read empty once their visit
  // is over.
  struct Seen {
    std::string url, original, title;
    int transition, status;
    bool completed, secure;
    std::string subject;
  };
  std::vector<Seen> seen;
  class Reader : public CefNavigationEntryVisitor {
   public:
    explicit Reader(std::vector<Seen>* out) : out_(out) {}
    bool Visit(CefRefPtr<CefNavigationEntry> e, bool, int, int) override {
      CefRefPtr<CefSSLStatus> ssl = e->GetSSLStatus();
      // An entry without a certificate is noted with the subject "-", which keeps it apart from a
      // certificate whose name is empty.
      CefRefPtr<CefX509Certificate> cert = ssl ? ssl->GetX509Certificate() : nullptr;
      // The completion year is compared with 2024 rather than 0, so a nonzero but nonsensical time
      // does not pass as completed.
      out_->push_back({e->GetURL().ToString(), e->GetOriginalURL().ToString(), e->GetTitle().ToString(),
                       static_cast<int>(e->GetTransitionType()), e->GetHttpStatusCode(), e->GetCompletionTime().year >= 2024,
                       ssl && ssl->IsSecureConnection(), cert ? cert->GetSubject()->GetCommonName().ToString() : "-"});
      EXPECT_EQ(e->GetDisplayURL(), e->GetURL());
      EXPECT_FALSE(e->HasPostData());
      EXPECT_TRUE(ssl) << "every entry has an SSL state, secure or not";
      return true;
    }

   private:
    // Points at the test's local vector, which must outlive the visits. It does, because they
    // finish inside GetNavigationEntries.
    std::vector<Seen>* out_;
    IMPLEMENT_REFCOUNTING(Reader);
  };
  b->GetHost()->GetNavigationEntries(new Reader(&seen), false);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].url, "http://a.test/");
  EXPECT_EQ(seen[0].transition, TT_EXPLICIT) << "the URL the browser was created with";
  EXPECT_EQ(seen[0].title, "A");
  EXPECT_EQ(seen[0].status, 200);
  EXPECT_FALSE(seen[0].secure);
  EXPECT_EQ(seen[0].subject, "-");
  // Redirected to an https page: the entry has the URL it ended at and the one it started from.
  EXPECT_EQ(seen[1].url, "https://s.test/page");
  EXPECT_EQ(seen[1].original, "http://r.test/");
  EXPECT_EQ(seen[1].title, "") << "the page has no title of its own";
  EXPECT_EQ(seen[1].transition, static_cast<int>(TT_LINK | TT_SERVER_REDIRECT_FLAG | TT_FORWARD_BACK_FLAG))
      << "a link, redirected, gone back to";
  EXPECT_TRUE(seen[1].secure);
  EXPECT_EQ(seen[1].subject, "s.test");
  EXPECT_EQ(seen[2].url, "http://b.test/");
  EXPECT_EQ(seen[2].status, 404);
  EXPECT_EQ(seen[2].transition, TT_LINK);
  // This includes the 404 page: an error status does not keep a load from completing.
  for (const Seen& s : seen) EXPECT_TRUE(s.completed) << s.url;
}

// The visible entry is the current one, on TID_UI only; its completion time is empty until its
// page has loaded.
TEST_F(HistoryTest, TheVisibleEntryIsTheCurrentOneOnTheUiThreadOnly) {
  CefRefPtr<CefBrowser> b = open("");
  ASSERT_TRUE(b);
  // A browser opened with an empty URL has no entry yet, so the null here is a normal answer and
  // callers must expect it.
  EXPECT_FALSE(b->GetHost()->GetVisibleNavigationEntry()) << "nothing committed yet";
  b->GetMainFrame()->LoadURL("http://a.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  // The exact comparison also shows that opening the browser without a URL noted no main-frame
  // load. At the start the entry already has its URL while its completion time is still empty.
  EXPECT_EQ(client_->seen, (std::vector<std::string>{"start http://a.test/ completed no", "end http://a.test/ completed yes"}));

  CefRefPtr<CefNavigationEntry> visible = b->GetHost()->GetVisibleNavigationEntry();
  ASSERT_TRUE(visible);
  EXPECT_EQ(visible->GetURL().ToString(), "http://a.test/");
  EXPECT_EQ(visible->GetTitle().ToString(), "A");
  // Both variables start with values that would fail the checks, so a thread that did nothing
  // could not pass.
  bool elsewhere_null = false;
  std::string read_elsewhere = "unset";
  CefRefPtr<CefBrowserHost> host = b->GetHost();
  // Capturing by reference is fine because join() comes before the locals go away, and it also
  // makes the thread's writes visible to the checks.
  std::thread([&] {
    elsewhere_null = !host->GetVisibleNavigationEntry();
    read_elsewhere = visible->GetURL().ToString();
  }).join();
  EXPECT_TRUE(elsewhere_null);
  EXPECT_EQ(read_elsewhere, "") << "an entry answers on TID_UI only";
  EXPECT_TRUE(visible->IsValid()) << "the visible entry is not lent to a callback";
}

TEST_F(HistoryTest, AFramesSourceAndTextAreItsDocuments) {
  Page marked;
  // The title, style and script are there to be left out of the text. The paragraph and the div
  // are separate blocks, which puts the newline between "Hello world" and "again".
  marked.source = "<html><head><title>T</title><style>p{}</style></head><body><p>Hello <b>world</b></p>"
                  "<script>var x = 1;</script><div>again</div></body></html>";
  cef_test_driver::DefinePage("http://m.test/", marked);
  // Same markup with a text of its own, so a different answer from GetText can come only from that
  // field.
  Page texted = marked;
  texted.text = "the page's own text";
  cef_test_driver::DefinePage("http://t.test/", texted);
  CefRefPtr<CefBrowser> b = open("http://m.test/");
  ASSERT_TRUE(b);
  CefRefPtr<StringVisitor> source = new StringVisitor();
  CefRefPtr<StringVisitor> text = new StringVisitor();
  b->GetMainFrame()->GetSource(source);
  b->GetMainFrame()->GetText(text);
  EXPECT_EQ(source->calls + text->calls, 0) << "delivered later";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(source->text, marked.source);
  EXPECT_TRUE(source->on_ui);
  EXPECT_EQ(text->text, "Hello world\nagain") << "the document's text: no script, style or title";
  EXPECT_TRUE(text->on_ui);

  b->GetMainFrame()->LoadURL("http://t.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  // The visitor is used again: its text is replaced and its count goes from 1 to 2.
  b->GetMainFrame()->GetText(text);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(text->text, "the page's own text");
  EXPECT_EQ(text->calls, 2);
}

}  // namespace
