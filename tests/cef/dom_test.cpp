// The DOM in a render process, as CEF's frame and DOM classes describe it: VisitDOM gives the
// visitor the document on the render main thread ("this method can only be called from the render
// process"); OnFocusedNodeChanged gets the focused node; DOM objects "are only valid for the scope of"
// their callback: kept, or used from another thread, they answer nothing. This binary's render
// processes run the application below, which inspects the DOM when the browser side asks.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_dom.h"
#include "include/cef_render_process_handler.h"
#include "one_browser_fixture.h"
#include "render_main.h"

namespace {

using cef_test_driver::Page;

// Lines "key=value" that describe a node.
void describeNode(const std::string& key, CefRefPtr<CefDOMNode> n, std::vector<std::string>& out) {
  // A missing node becomes "key=null", so a failed lookup or the parent of the document node gives
  // a line that can be compared, with no call through a null pointer.
  if (!n) {
    out.push_back(key + "=null");
    return;
  }
  // The line starts with name and numeric type and then grows by kind: a div gives "DIV type 1 tag
  // DIV editable 0 value []", while a comment or doctype node stops after the type.
  std::string line = key + "=" + n->GetName().ToString() + " type " + std::to_string(n->GetType());
  if (n->IsElement()) {
    line += " tag " + n->GetElementTagName().ToString();
    if (n->IsFormControlElement()) line += " control " + n->GetFormControlElementType().ToString();
    line += std::string(" editable ") + (n->IsEditable() ? "1" : "0") + " value [" + n->GetValue().ToString() + "]";
  }
  if (n->IsText()) line += " text [" + n->GetValue().ToString() + "]";
  out.push_back(line);
}

// Walks the document the way a host does and writes what it finds.
class Inspector : public CefDOMVisitor {
 public:
  // Fills lines while the visit runs; DomApp reads them as soon as VisitDOM has returned. The keys
  // written here are the ones the tests look up through byKey.
  void Visit(CefRefPtr<CefDOMDocument> d) override {
    auto put = [this](const std::string& k, const std::string& v) { lines.push_back(k + "=" + v); };
    put("thread", CefCurrentlyOn(TID_RENDERER) ? "renderer" : "other");
    put("doctype", std::to_string(d->GetType()));
    put("title", d->GetTitle().ToString());
    put("base", d->GetBaseURL().ToString());
    put("complete", d->GetCompleteURL("../up.html?q#f").ToString());
    put("selection", d->HasSelection() ? "yes" : "no");
    CefRefPtr<CefDOMNode> root = d->GetDocument();
    describeNode("root", root, lines);
    describeNode("root.parent", root->GetParent(), lines);
    describeNode("root.first", root->GetFirstChild(), lines);
    CefRefPtr<CefDOMNode> body = d->GetBody();
    describeNode("body", body, lines);
    // Asked in upper case although the markup writes "class", to show that the case of the name
    // does not matter.
    put("body.class", body->GetElementAttribute("CLASS").ToString());
    describeNode("head.last", d->GetHead()->GetLastChild(), lines);
    std::string children;
    // A space follows each name, the last one too, so the expected string ends in a space.
    for (CefRefPtr<CefDOMNode> c = body->GetFirstChild(); c; c = c->GetNextSibling()) children += c->GetName().ToString() + " ";
    put("body.children", children);
    std::string backwards;
    // The same children from the other end: the result must mirror the forward walk, which checks
    // the previous-sibling links as well.
    for (CefRefPtr<CefDOMNode> c = body->GetLastChild(); c; c = c->GetPreviousSibling()) backwards += c->GetName().ToString() + " ";
    put("body.backwards", backwards);

    // The calls on box below have no null check, so the page visited must hold an element with the
    // id "box", as kMarkup does.
    CefRefPtr<CefDOMNode> box = d->GetElementById("box");
    describeNode("box", box, lines);
    // Three comparisons: a second lookup of the same id, a different node, and null. The expected
    // line is "same other other".
    put("box.same", std::string(box->IsSame(d->GetElementById("box")) ? "same" : "other") + " " +
                        (box->IsSame(body) ? "same" : "other") + " " + (box->IsSame(nullptr) ? "same" : "other"));
    put("box.parent.is.body", box->GetParent()->IsSame(body) ? "yes" : "no");
    put("box.attributes", box->HasElementAttributes() && box->HasElementAttribute("data-x") ? "yes" : "no");
    // The map starts with a value for data-x that differs from the markup's "1", so the result
    // tells whether an entry already present is overwritten. The map is ordered, so the attributes
    // come out sorted by name.
    CefDOMNode::AttributeMap map = {{"data-x", "kept"}};
    box->GetElementAttributes(map);
    std::string attrs;
    for (const auto& a : map) attrs += a.first.ToString() + ":" + a.second.ToString() + ";";
    put("box.map", attrs);
    const CefRect r = box->GetElementBounds();
    put("box.bounds", std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                          std::to_string(r.height));
    put("box.text", box->GetElementInnerText().ToString());
    put("box.markup", box->GetAsMarkup().ToString());
    describeNode("box.first", box->GetFirstChild(), lines);
    // Compared by title and not by pointer, so the node may answer with another object for the
    // same document.
    put("box.document", box->GetDocument() && box->GetDocument()->GetTitle() == d->GetTitle() ? "its own" : "none");
    // Each id doubles as the key of its line. "none" is an id that kMarkup lacks, which gives
    // "none=null".
    for (const char* id : {"name", "ro", "ta", "sel", "multi", "btn", "inner", "none"})
      describeNode(id, d->GetElementById(id), lines);
    describeNode("focused", d->GetFocusedNode(), lines);
    // The changes come after the reads above, so this visit's lines still describe the document as
    // it was; another "inspect" is needed to see the effect.
    if (mutate) {
      // The first child of box is the text "Hello ", so box's text turns from "Hello bold & more"
      // into "Bye bold & more", and the b element stays as it is.
      CefRefPtr<CefDOMNode> text = box->GetFirstChild();
      put("set.text", text->SetValue("Bye ") ? "1" : "0");
      put("set.element", box->SetValue("no") ? "1" : "0");
      put("set.attribute", box->SetElementAttribute("data-y", "2") ? "1" : "0");
      // Two attempts that must be refused: an attribute name with a space in it, and an attribute
      // on a text node.
      put("set.bad.attribute", box->SetElementAttribute("bad name", "x") ? "1" : "0");
      put("set.text.attribute", text->SetElementAttribute("a", "b") ? "1" : "0");
    }
    // Another thread of the render process gets nothing from these objects.
    std::string elsewhere;
    // Joined before the visit goes on, so the captured references stay valid and the objects are
    // still within their callback: an empty answer is due to the thread alone. Four empty answers
    // give "|||".
    std::thread([&] {
      elsewhere = box->GetName().ToString() + "|" + d->GetTitle().ToString() + "|" + (d->GetBody() ? "body" : "") + "|" +
                  (box->IsElement() ? "element" : "");
    }).join();
    put("elsewhere", elsewhere);
    // Held past the end of the visit on purpose; DomApp takes both over and questions them when
    // "kept" is asked.
    kept_document = d;
    kept_node = box;
  }
  bool mutate = false;
  std::vector<std::string> lines;
  CefRefPtr<CefDOMDocument> kept_document;
  CefRefPtr<CefDOMNode> kept_node;
  IMPLEMENT_REFCOUNTING(Inspector);
};

class StringReceiver : public CefStringVisitor {
 public:
  void Visit(const CefString& s) override { text = s.ToString(); }
  // The initial text lets a reply tell a visitor that was not called from one that received an
  // empty string.
  std::string text = "(not called)";
  IMPLEMENT_REFCOUNTING(StringReceiver);
};

// What a kept DOM object answers once its callback is over.
std::string keptAnswers(CefRefPtr<CefDOMDocument> d, CefRefPtr<CefDOMNode> n) {
  // The answer before a first visit or focus change, after a null focus, and after "release".
  if (!d || !n) return "nothing kept";
  // Ten fields between bars. The two types are numbers and print as 0 when the objects are dead,
  // the other fields stay empty: "[|0||||||||0]". The attempt to set an attribute checks that
  // writing is refused too.
  return "[" + n->GetName().ToString() + "|" + std::to_string(n->GetType()) + "|" + (n->IsElement() ? "element" : "") + "|" +
         (n->GetDocument() ? "document" : "") + "|" + (n->GetParent() ? "parent" : "") + "|" +
         n->GetElementAttribute("id").ToString() + "|" + (n->SetElementAttribute("x", "y") ? "set" : "") + "|" +
         d->GetTitle().ToString() + "|" + (d->GetBody() ? "body" : "") + "|" + std::to_string(d->GetType()) + "]";
}

// The render side: answers "inspect", "mutate", "kept", "visit-elsewhere", "source", "text" and
// "release" from the browser side, and tells it of focus changes.
class DomApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // Sends its lines unasked under the name "focused", without the "-reply" suffix of the answers
  // to questions. A null node means that nothing has the focus now, and then "focus=null" is the
  // one line sent.
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefDOMNode> node) override {
    std::vector<std::string> lines;
    describeNode("focus", node, lines);
    // Asked during the callback: the document must already name the new node as its focused one.
    if (node) lines.push_back("focus.same=" + std::string(node->IsSame(node->GetDocument()->GetFocusedNode()) ? "yes" : "no"));
    focused = node;
    focused_document = node ? node->GetDocument() : nullptr;
    reply(frame, "focused", lines);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    const std::string name = message->GetName().ToString();
    std::vector<std::string> lines;
    if (name == "inspect" || name == "mutate") {
      CefRefPtr<Inspector> inspector = new Inspector();
      inspector->mutate = name == "mutate";
      // The visit has to be over when this returns, because the inspector's lines and kept objects
      // are copied right after it.
      frame->VisitDOM(inspector);
      lines = inspector->lines;
      // Replaces the pair of the previous visit, so "kept" speaks of the latest "inspect" or
      // "mutate".
      kept_document = inspector->kept_document;
      kept_node = inspector->kept_node;
    } else if (name == "kept") {
      lines = {"visit " + keptAnswers(kept_document, kept_node), "focus " + keptAnswers(focused_document, focused)};
    } else if (name == "visit-elsewhere") {
      CefRefPtr<Inspector> inspector = new Inspector();
      // Visit writes lines as soon as it runs, so a count of 0 shows that it was not called from
      // this thread.
      std::thread([&] { frame->VisitDOM(inspector); }).join();
      lines = {"visits " + std::to_string(inspector->lines.size())};
    } else if (name == "source" || name == "text") {
      CefRefPtr<StringReceiver> receiver = new StringReceiver();
      if (name == "source") frame->GetSource(receiver);
      else frame->GetText(receiver);
      lines = {receiver->text};
    } else if (name == "release") {
      // Drops the visit's pair and the focus pair together. The reply that follows has no lines
      // and serves as the sign that the references are gone.
      kept_document = focused_document = nullptr;
      kept_node = focused = nullptr;
    } else {
      // An unknown name is left unhandled and gets no reply.
      return false;
    }
    reply(frame, name + "-reply", lines);
    return true;
  }

 private:
  static void reply(CefRefPtr<CefFrame> frame, const std::string& name, const std::vector<std::string>& lines) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    // One list entry per line, in order; DomClient rebuilds the same vector from it.
    for (size_t i = 0; i < lines.size(); ++i) m->GetArgumentList()->SetString(i, lines[i]);
    frame->SendProcessMessage(PID_BROWSER, m);
  }
  CefRefPtr<CefDOMDocument> kept_document, focused_document;
  CefRefPtr<CefDOMNode> kept_node, focused;
  IMPLEMENT_REFCOUNTING(DomApp);
};

// Holds a function that makes a DomApp, not a finished one, so the application is created when
// that function is called.
const cef_test_render::RenderApp kRenderApp([] { return CefRefPtr<CefApp>(new DomApp()); });

class DomClient : public OneBrowserClient {
 public:
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    std::vector<std::string> lines;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    for (size_t i = 0; i < args->GetSize(); ++i) lines.push_back(args->GetString(i).ToString());
    // A later message of the same name replaces the earlier one. An empty list still creates the
    // entry, so its presence alone shows that a message arrived.
    received[message->GetName().ToString()] = lines;
    return true;
  }
  std::map<std::string, std::vector<std::string>> received;
  IMPLEMENT_REFCOUNTING(DomClient);
};

constexpr int kWaitMs = 30000;  // a hang's limit, generous for a loaded machine

// The irregular parts are deliberate: uneven spaces in the title, p and option elements left
// unclosed, a relative base, and a "<b>" inside the script that must not become an element.
const char kMarkup[] =
    "<!DOCTYPE html><html><head><title> The  Page </title><base href=\"/docs/guide/\"></head>"
    "<body class=\"main\"><div id=\"box\" data-x=\"1\" style=\"left: 10px; top: 20px; width: 30px; height: 40px\">"
    "Hello <b>bold</b> &amp; more</div><p>one<p>two<form><input id=\"name\" type=\"text\" value=\"  Ann\">"
    "<input id=\"ro\" readonly><textarea id=\"ta\">T</textarea><select id=\"sel\"><option value=\"a\">A"
    "<option value=\"b\" selected>B</select><select id=\"multi\" multiple></select><button id=\"btn\">Go</button></form>"
    "<div contenteditable id=\"ed\"><span id=\"inner\">x</span></div><!-- note --><script>var s = \"<b>\";</script>"
    "</body></html>";

class DomTest : public OneBrowserTest<DomClient> {
 protected:
  void SetUp() override {
    OneBrowserTest::SetUp();
    Page page;
    page.source = kMarkup;
    // The page must be defined before the browser opens its address.
    cef_test_driver::DefinePage("http://d.test/app/index.html", page);
    ASSERT_TRUE(openBrowser("http://d.test/app/index.html", kWaitMs));
  }
  // Asks the render side and waits for its answer: the lines it sent.
  std::vector<std::string> ask(const std::string& name) {
    // An answer left from an earlier question of the same name would end the wait at once with old
    // lines.
    client_->received.erase(name + "-reply");
    client_->browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create(name));
    return awaitReply(name + "-reply");
  }
  std::vector<std::string> awaitReply(const std::string& reply) {
    // A timeout gives a line of its own, so a failed comparison shows "no answer" and not an empty
    // list.
    if (!RunUntil([&] { return client_->received.count(reply) > 0; }, kWaitMs)) return {"no answer"};
    return client_->received[reply];
  }
  static std::map<std::string, std::string> byKey(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    // Splits at the first "=", so a value may contain more of them, as box.markup does. A line
    // without any becomes both key and value, because npos + 1 wraps to 0.
    for (const std::string& l : lines) out[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
    return out;
  }
};

TEST_F(DomTest, AVisitWalksTheDocumentTheMarkupMade) {
  std::map<std::string, std::string> v = byKey(ask("inspect"));
  EXPECT_EQ(v["thread"], "renderer");
  EXPECT_EQ(v["doctype"], std::to_string(DOM_DOCUMENT_TYPE_HTML));
  EXPECT_EQ(v["title"], "The Page");
  EXPECT_EQ(v["base"], "http://d.test/docs/guide/");
  EXPECT_EQ(v["complete"], "http://d.test/docs/up.html?q#f");
  EXPECT_EQ(v["selection"], "no");
  EXPECT_EQ(v["root"], "#document type " + std::to_string(DOM_NODE_TYPE_DOCUMENT));
  EXPECT_EQ(v["root.parent"], "null");
  EXPECT_EQ(v["root.first"], "html type " + std::to_string(DOM_NODE_TYPE_DOCUMENT_TYPE));
  EXPECT_EQ(v["body"], "BODY type 1 tag BODY editable 0 value []");
  EXPECT_EQ(v["body.class"], "main") << "attribute names in any case";
  EXPECT_EQ(v["head.last"], "BASE type 1 tag BASE editable 0 value []");
  // The first p ends where the second begins, and the second ends at the form, so all of these are
  // siblings under body.
  EXPECT_EQ(v["body.children"], "DIV P P FORM DIV #comment SCRIPT ");
  EXPECT_EQ(v["body.backwards"], "SCRIPT #comment DIV FORM P P DIV ");
  EXPECT_EQ(v["box"], "DIV type 1 tag DIV editable 0 value []");
  EXPECT_EQ(v["box.same"], "same other other") << "two objects of one node are the same node";
  EXPECT_EQ(v["box.parent.is.body"], "yes");
  EXPECT_EQ(v["box.attributes"], "yes");
  EXPECT_EQ(v["box.map"], "data-x:kept;id:box;style:left: 10px; top: 20px; width: 30px; height: 40px;")
      << "a name the map holds keeps its value";
  EXPECT_EQ(v["box.bounds"], "10,20,30,40");
  EXPECT_EQ(v["box.text"], "Hello bold & more");
  EXPECT_EQ(v["box.markup"],
            "<div id=\"box\" data-x=\"1\" style=\"left: 10px; top: 20px; width: 30px; height: 40px\">Hello <b>bold</b> "
            "&amp; more</div>");
  EXPECT_EQ(v["box.first"], "#text type 3 text [Hello ]");
  EXPECT_EQ(v["box.document"], "its own");
  EXPECT_EQ(v["name"], "INPUT type 1 tag INPUT control text editable 1 value [Ann]") << "leading white space trimmed";
  EXPECT_EQ(v["ro"], "INPUT type 1 tag INPUT control text editable 0 value []") << "read-only";
  // The "T" between the tags is not reported as the value.
  EXPECT_EQ(v["ta"], "TEXTAREA type 1 tag TEXTAREA control textarea editable 1 value []");
  EXPECT_EQ(v["sel"], "SELECT type 1 tag SELECT control select-one editable 0 value [b]");
  EXPECT_EQ(v["multi"], "SELECT type 1 tag SELECT control select-multiple editable 0 value []");
  // A button without a type attribute counts as a submit button.
  EXPECT_EQ(v["btn"], "BUTTON type 1 tag BUTTON control submit editable 0 value []");
  EXPECT_EQ(v["inner"], "SPAN type 1 tag SPAN editable 1 value []") << "inside a contenteditable element";
  EXPECT_EQ(v["none"], "null");
  EXPECT_EQ(v["focused"], "null");
  EXPECT_EQ(v["elsewhere"], "|||") << "another thread gets nothing";
}

// Nodes change the frame's document, and a later visit sees the change; kept objects answer
// nothing once their visit ended.
TEST_F(DomTest, ChangesStayInTheDocumentAndKeptNodesAnswerNothing) {
  std::map<std::string, std::string> v = byKey(ask("mutate"));
  EXPECT_EQ(v["set.text"], "1");
  EXPECT_EQ(v["set.element"], "0") << "an element's value is not set through SetValue";
  EXPECT_EQ(v["set.attribute"], "1");
  EXPECT_EQ(v["set.bad.attribute"], "0");
  EXPECT_EQ(v["set.text.attribute"], "0");
  // A new Inspector with mutate off, so these lines come from the document as the first visit left
  // it.
  v = byKey(ask("inspect"));
  EXPECT_EQ(v["box.text"], "Bye bold & more");
  EXPECT_NE(v["box.markup"].find(" data-y=\"2\">Bye <b>"), std::string::npos) << v["box.markup"];
  // The kept pair is now that of the second visit. No focus change has happened in this test,
  // hence "nothing kept" for the other.
  EXPECT_EQ(ask("kept"), (std::vector<std::string>{"visit [|0||||||||0]", "focus nothing kept"}));
  EXPECT_EQ(ask("visit-elsewhere"), std::vector<std::string>{"visits 0"}) << "VisitDOM off the render main thread";

  // GetSource and GetText in the render process answer at once, from the document as it is now.
  const std::vector<std::string> source = ask("source");
  ASSERT_EQ(source.size(), 1u);
  // 22 characters: 15 for the doctype, 6 for the html tag and the "<" that opens the next one.
  EXPECT_EQ(source[0].substr(0, 22), "<!DOCTYPE html><html><");
  EXPECT_NE(source[0].find("data-y=\"2\">Bye <b>bold</b>"), std::string::npos);
  // Each block stands on a line of its own; the script, the textarea's content and the options are
  // left out.
  EXPECT_EQ(ask("text"), std::vector<std::string>{"Bye bold & more\none\ntwo\nGo\nx"});
}

// FocusElement: the handler gets the focused node for the length of its call, the document says so
// afterwards, and an unknown or empty id takes the focus away (a null node).
TEST_F(DomTest, OnFocusedNodeChangedGetsTheNodeTheTestFocuses) {
  const int id = browserId();
  ASSERT_TRUE(cef_test_driver::FocusElement(id, 0, "name"));
  EXPECT_EQ(awaitReply("focused"),
            (std::vector<std::string>{"focus=INPUT type 1 tag INPUT control text editable 1 value [Ann]", "focus.same=yes"}));
  // The focus outlasts the callback in the document itself, although the node object handed to the
  // callback does not.
  EXPECT_EQ(byKey(ask("inspect"))["focused"], "INPUT type 1 tag INPUT control text editable 1 value [Ann]");
  EXPECT_EQ(ask("kept")[1], "focus [|0||||||||0]") << "kept past its callback, the node answers nothing";

  // Without this the first focus message would satisfy the next wait.
  client_->received.erase("focused");
  // An id that no element has still counts as success and clears the focus, whereas an unknown
  // frame makes the call fail.
  ASSERT_TRUE(cef_test_driver::FocusElement(id, 0, "nowhere"));
  EXPECT_EQ(awaitReply("focused"), std::vector<std::string>{"focus=null"});
  EXPECT_EQ(byKey(ask("inspect"))["focused"], "null");
  EXPECT_FALSE(cef_test_driver::FocusElement(id, 424242, "name")) << "no such frame";
}

// Nothing of the DOM outlives what holds it in the render process.
TEST_F(DomTest, DomObjectsGoWithTheirLastReference) {
  ask("inspect");
  ASSERT_TRUE(cef_test_driver::FocusElement(browserId(), 0, "box"));
  // Waits until the focus callback has run, so the app holds both a visited and a focused node
  // when the objects are counted.
  awaitReply("focused");
  cef_test_driver::ObjectCounts counts;
  ASSERT_TRUE(cef_test_driver::RenderLiveObjects(browserId(), &counts, kWaitMs));
  EXPECT_GT(counts["dom node"], 0) << "the app keeps a node of each";
  // Returns once the reply is in, and that is sent after the references were dropped, so the next
  // count cannot come too early.
  ask("release");
  ASSERT_TRUE(cef_test_driver::RenderLiveObjects(browserId(), &counts, kWaitMs));
  // Checks that the key is absent, not that its number is 0: a kind without live objects is
  // expected to be missing from the counts.
  EXPECT_EQ(counts.count("dom node"), 0u);
  EXPECT_EQ(counts.count("dom document"), 0u);
}

}  // namespace
