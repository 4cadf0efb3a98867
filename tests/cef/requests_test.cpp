// Requests, responses, post data and command lines.
#include <gtest/gtest.h>

#include <thread>

#include "include/cef_command_line.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

namespace {

TEST(RequestsTest, HeaderMapKeepsEqualNamesInOrder) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  CefRequest::HeaderMap in;
  in.emplace("Accept", "text/html");
  in.emplace("Accept", "*/*");
  in.emplace("X-A", "1");
  r->SetHeaderMap(in);
  CefRequest::HeaderMap out;
  r->GetHeaderMap(out);
  ASSERT_EQ(out.size(), 3u);
  auto range = out.equal_range("Accept");
  ASSERT_EQ(std::distance(range.first, range.second), 2);
  EXPECT_EQ(range.first->second.ToString(), "text/html");
  EXPECT_EQ(std::next(range.first)->second.ToString(), "*/*");
  EXPECT_EQ(r->GetHeaderByName("accept").ToString(), "text/html");  // names match without case

  r->SetHeaderByName("X-A", "2", false);  // kept
  EXPECT_EQ(r->GetHeaderByName("X-A").ToString(), "1");
  r->SetHeaderByName("ACCEPT", "json", true);  // replaces every Accept
  out.clear();
  r->GetHeaderMap(out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(r->GetHeaderByName("Accept").ToString(), "json");
}

TEST(RequestsTest, PostDataAndMethod) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  EXPECT_EQ(r->GetMethod().ToString(), "GET");
  CefRefPtr<CefPostData> post = CefPostData::Create();
  CefRefPtr<CefPostDataElement> e = CefPostDataElement::Create();
  e->SetToBytes(3, "abc");
  EXPECT_TRUE(post->AddElement(e));
  EXPECT_FALSE(post->AddElement(e));
  r->SetPostData(post);
  EXPECT_EQ(r->GetMethod().ToString(), "POST");
  char buf[8] = {};
  EXPECT_EQ(r->GetPostData()->GetElementCount(), 1u);
  EXPECT_EQ(e->GetBytes(sizeof(buf), buf), 3u);
  EXPECT_STREQ(buf, "abc");
  e->SetToFile("/tmp/f");
  EXPECT_EQ(e->GetType(), PDE_TYPE_FILE);
  EXPECT_EQ(e->GetBytesCount(), 0u);
}

TEST(RequestsTest, ResponseFields) {
  CefRefPtr<CefResponse> r = CefResponse::Create();
  r->SetStatus(404);
  r->SetStatusText("Not Found");
  r->SetMimeType("text/plain");
  r->SetHeaderByName("Set-Cookie", "a=1", false);
  r->SetHeaderByName("Set-Cookie", "b=2", false);
  CefResponse::HeaderMap m;
  r->GetHeaderMap(m);
  EXPECT_EQ(m.count("Set-Cookie"), 1u);  // without overwrite an existing name is kept
  EXPECT_EQ(r->GetStatus(), 404);
  EXPECT_EQ(r->GetError(), ERR_NONE);
}

// CEF's requests and responses are shared between its threads and the client's: each call is whole,
// whatever another thread does meanwhile (the thread sanitizer build checks that no access races).
TEST(RequestsTest, RequestsAndResponsesTakeCallsFromSeveralThreads) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  CefRefPtr<CefResponse> response = CefResponse::Create();
  auto writer = [&](const char* name) {
    for (int i = 0; i < 200; ++i) {
      r->SetHeaderByName(name, std::to_string(i), true);
      r->SetURL("http://a.test/" + std::to_string(i));
      response->SetHeaderByName(name, std::to_string(i), true);
    }
  };
  std::thread a(writer, "X-A"), b(writer, "X-B");
  for (int i = 0; i < 200; ++i) {
    CefRequest::HeaderMap m;
    r->GetHeaderMap(m);
    EXPECT_LE(m.size(), 2u);
    const std::string url = r->GetURL().ToString();  // read once: a writer may set it meanwhile
    EXPECT_TRUE(url.empty() || url.compare(0, 14, "http://a.test/") == 0) << url;
    response->GetHeaderByName("X-A");
  }
  a.join();
  b.join();
  EXPECT_EQ(r->GetHeaderByName("X-A").ToString(), "199");
  EXPECT_EQ(response->GetHeaderByName("X-B").ToString(), "199");
}

struct CommandLineCase {
  const char* line;
  const char* program;
  std::vector<std::pair<std::string, std::string>> switches;
  std::vector<std::string> args;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ParsesLikeWindows) {
  const CommandLineCase& c = GetParam();
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->InitFromString(c.line);
  EXPECT_EQ(cl->GetProgram().ToString(), c.program);
  CefCommandLine::SwitchMap switches;
  cl->GetSwitches(switches);
  ASSERT_EQ(switches.size(), c.switches.size());
  for (auto& s : c.switches) EXPECT_EQ(cl->GetSwitchValue(s.first).ToString(), s.second) << s.first;
  CefCommandLine::ArgumentList args;
  cl->GetArguments(args);
  ASSERT_EQ(args.size(), c.args.size());
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(args[i].ToString(), c.args[i]);

  // The string form parses back to the same line.
  CefRefPtr<CefCommandLine> again = CefCommandLine::CreateCommandLine();
  again->InitFromString(cl->GetCommandLineString());
  std::vector<CefString> a, b;
  cl->GetArgv(a);
  again->GetArgv(b);
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"host.exe --type=renderer /Lang=en -v file", "host.exe",
                        {{"type", "renderer"}, {"lang", "en"}, {"v", ""}}, {"file"}},
        CommandLineCase{"\"C:\\Program Files\\a.exe\" --path=\"x y\" \"two words\"", "C:\\Program Files\\a.exe",
                        {{"path", "x y"}}, {"two words"}},
        CommandLineCase{"a.exe --on -- --not-a-switch", "a.exe", {{"on", ""}}, {"--not-a-switch"}},
        CommandLineCase{"a.exe --Mixed=Case \"say \\\"hi\\\"\"", "a.exe", {{"mixed", "Case"}}, {"say \"hi\""}}));

TEST(CommandLineEdits, AppendAndArgv) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  const char* argv[] = {"prog", "--A=1", "x"};
  cl->InitFromArgv(3, argv);
  cl->AppendSwitchWithValue("B", "two words");
  cl->AppendArgument("y");
  EXPECT_TRUE(cl->HasSwitch("a"));
  std::vector<CefString> out;
  cl->GetArgv(out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[2].ToString(), "--b=two words");
  EXPECT_EQ(cl->GetCommandLineString().ToString(), "prog --a=1 \"--b=two words\" x y");
  CefRefPtr<CefCommandLine> copy = cl->Copy();
  cl->Reset();
  EXPECT_FALSE(cl->HasSwitches());
  EXPECT_TRUE(copy->HasSwitch("b"));
}

}  // namespace
