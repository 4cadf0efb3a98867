// The pipe from a render process as the browser side reads it, against a hostile render process:
// frames it reads in this process (cef_test_driver::ReadPipeFrame), and a render process of this
// binary's own that writes hostile bytes into a real pipe (its main, below, plays it when the
// browser side launches it with --fp-hostile=<mode>).
//
// The binary counts what operator new hands out (allocation_count.h), so that a test can hold a
// read to what the frame holds rather than what it announces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_count.h"
#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/cef_shared_process_message_builder.h"
#include "value_dump.h"

namespace {

// The pipe's bytes as a hostile render process writes them by hand: little-endian numbers,
// strings as UTF-16 with their byte length first. Operations and value types are the pipe's.
constexpr uint8_t kOpPing = 1, kOpEnd = 2, kOpExitNow = 3, kOpBrowserCreated = 4, kOpEval = 11,
                  kOpLiveObjects = 12, kOpProcessMessage = 15, kOpPong = 16;
constexpr uint8_t kTypeNull = 0, kTypeInt = 2, kTypeString = 4, kTypeDictionary = 6, kTypeList = 7,
                  kTypeInvalid = 8, kTypeUnknown = 0xEE;

struct Bytes {
  std::string out;
  Bytes& u8(uint8_t v) {
    out.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& i64(int64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& str(const std::string& ascii) {
    u32(static_cast<uint32_t>(ascii.size() * 2));
    for (char c : ascii) u8(static_cast<uint8_t>(c)).u8(0);
    return *this;
  }
};

// A process message frame up to its argument list, as the render side writes it: what follows is
// the list (its count, then its entries).
std::string messageHead(int browser_id, int64 frame_id, const std::string& name) {
  std::string frame = cef_test_driver::WritePipeFrame(browser_id, frame_id, CefProcessMessage::Create(name));
  // The empty argument list is its count alone.
  if (frame.size() < 4 || frame.compare(frame.size() - 4, 4, std::string(4, '\0')) != 0) return std::string();
  frame.resize(frame.size() - 4);
  return frame;
}

// A message whose argument list announces count entries, the first of them a list announcing count
// entries, depth lists deep; the innermost's first entry has no type the pipe knows, and zeros fill
// the frame to size bytes. Each count fits in what is left of the frame at its place.
std::string nestedListsFrame(int browser_id, int64 frame_id, int depth, size_t size) {
  Bytes b;
  b.out = messageHead(browser_id, frame_id, "hostile");
  const uint32_t count = static_cast<uint32_t>(size - b.out.size() - 5 * static_cast<size_t>(depth) - 8);
  b.u32(count);
  for (int level = 1; level < depth; ++level) b.u8(kTypeList).u32(count);
  b.u8(kTypeUnknown);
  b.out.resize(size, '\0');
  return b.out;
}

// A message whose argument list announces count entries and holds three nulls before an entry of
// no known type; zeros fill the frame to size bytes.
std::string wideListFrame(int browser_id, int64 frame_id, size_t size) {
  Bytes b;
  b.out = messageHead(browser_id, frame_id, "hostile");
  b.u32(static_cast<uint32_t>(size - b.out.size() - 8));
  b.u8(kTypeNull).u8(kTypeNull).u8(kTypeNull).u8(kTypeUnknown);
  b.out.resize(size, '\0');
  return b.out;
}

CefRefPtr<CefProcessMessage> everyValueType() {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("every");
  CefRefPtr<CefListValue> args = m->GetArgumentList();
  args->SetNull(0);
  args->SetBool(1, true);
  args->SetInt(2, -7);
  args->SetDouble(3, 2.5);
  args->SetString(4, "text \xc3\xa9");
  args->SetBinary(5, CefBinaryValue::Create("\x01\x00\x02", 3));
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  d->SetString("k", "v");
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  inner->SetInt(0, 1);
  inner->SetList(1, CefListValue::Create());
  d->SetList("inner", inner);
  d->SetDictionary("empty", CefDictionaryValue::Create());
  args->SetDictionary(6, d);
  return m;
}

TEST(PipeReadTest, FramesTheRenderSideWritesReadBackAsSent) {
  cef_test_driver::PipeFrame read;
  CefRefPtr<CefProcessMessage> sent = everyValueType();
  const std::string expected = dumpList(sent->GetArgumentList());
  const std::string frame = cef_test_driver::WritePipeFrame(3, 42, sent);
  EXPECT_FALSE(sent->IsValid()) << "a written message is sent";
  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(frame, &read));
  EXPECT_EQ(read.kind, cef_test_driver::PipeFrame::Kind::kMessage);
  EXPECT_EQ(read.browser_id, 3);
  EXPECT_EQ(read.frame_id, 42);
  ASSERT_TRUE(read.message);
  EXPECT_TRUE(read.message->IsReadOnly());
  EXPECT_EQ(read.message->GetName().ToString(), "every");
  EXPECT_EQ(dumpList(read.message->GetArgumentList()), expected);
  EXPECT_EQ(expected,
            "[null,true,int:-7,double:2.500000,string:text \xc3\xa9,binary:010002,{empty={},inner=[int:1,[]],k=string:v}]");

  CefRefPtr<CefSharedProcessMessageBuilder> builder = CefSharedProcessMessageBuilder::Create("region", 4);
  std::memcpy(builder->Memory(), "abcd", 4);
  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(cef_test_driver::WritePipeFrame(1, 2, builder->Build()), &read));
  ASSERT_TRUE(read.message && read.message->GetSharedMemoryRegion());
  EXPECT_EQ(std::string(static_cast<const char*>(read.message->GetSharedMemoryRegion()->Memory()), 4), "abcd");

  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(cef_test_driver::WritePipeAnswer(9, true, "\"42\""), &read));
  EXPECT_EQ(read.kind, cef_test_driver::PipeFrame::Kind::kAnswer);
  EXPECT_EQ(read.seq, 9);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.text, "\"42\"");
  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(Bytes().u8(kOpPong).i64(5).out, &read));
  EXPECT_EQ(read.kind, cef_test_driver::PipeFrame::Kind::kPong);
  EXPECT_EQ(read.seq, 5);
}

// An entry of an invalid value keeps its place in a list as a null and is left out of a dictionary,
// as nothing can store it.
TEST(PipeReadTest, InvalidEntriesKeepTheIndicesOfTheOthers) {
  Bytes b;
  b.out = messageHead(1, 1, "m");
  b.u32(3).u8(kTypeInt).i64(1).u8(kTypeInvalid).u8(kTypeDictionary);
  b.u32(2).str("a").u8(kTypeInvalid).str("b").u8(kTypeInt).i64(2);
  cef_test_driver::PipeFrame read;
  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(b.out, &read));
  EXPECT_EQ(dumpList(read.message->GetArgumentList()), "[int:1,null,{b=int:2}]");
}

TEST(PipeReadTest, RefusesMalformedFramesAndFramesPastABound) {
  // Every frame short of a whole one.
  const std::string whole = cef_test_driver::WritePipeFrame(1, 2, everyValueType());
  cef_test_driver::PipeFrame read;
  ASSERT_TRUE(cef_test_driver::ReadPipeFrame(whole, &read));
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(cef_test_driver::ReadPipeFrame(whole.substr(0, n), &read)) << n << " of " << whole.size() << " bytes";

  // An argument list of n nulls, and lists nested depth deep (the argument list the outermost).
  auto nulls = [](uint32_t n) {
    Bytes b;
    b.out = messageHead(1, 1, "m");
    b.u32(n);
    b.out.append(n, static_cast<char>(kTypeNull));
    return b.out;
  };
  auto nested = [](int depth) {
    Bytes b;
    b.out = messageHead(1, 1, "m");
    b.u32(1);
    for (int level = 1; level < depth; ++level) b.u8(kTypeList).u32(1);
    b.u8(kTypeNull);
    return b.out;
  };
  // A list of two lists holding n nulls between them.
  auto twoLists = [](uint32_t n) {
    Bytes b;
    b.out = messageHead(1, 1, "m");
    b.u32(2).u8(kTypeList).u32(n / 2);
    b.out.append(n / 2, static_cast<char>(kTypeNull));
    b.u8(kTypeList).u32(n - n / 2);
    b.out.append(n - n / 2, static_cast<char>(kTypeNull));
    return b.out;
  };
  constexpr uint32_t kMaxEntries = 65536;
  const std::string head = messageHead(1, 1, "m");
  struct Case {
    const char* what;
    std::string frame;
    bool read;
  };
  const std::vector<Case> cases = {
      {"no operation", "", false},
      {"an operation of the browser side", Bytes().u8(kOpPing).i64(0).out, false},
      {"an unknown operation", Bytes().u8(0xF0).i64(0).out, false},
      {"a value of no known type", Bytes{head}.u32(1).u8(kTypeUnknown).out, false},
      {"a message without a name", Bytes().u8(kOpProcessMessage).i64(1).i64(1).u8(0).str("").u32(0).out, false},
      {"a message of an unknown kind", Bytes().u8(kOpProcessMessage).i64(1).i64(1).u8(2).str("m").u32(0).out, false},
      {"a string of an odd byte length", Bytes{head}.u32(1).u8(kTypeString).u32(3).u8('a').u8(0).u8('b').out, false},
      {"a list announcing more entries than bytes follow", Bytes{head}.u32(2).u8(kTypeNull).out, false},
      {"a dictionary announcing more entries than bytes follow",
       Bytes{head}.u32(1).u8(kTypeDictionary).u32(100).str("k").u8(kTypeNull).out, false},
      {"the argument list and 100 lists nested in it", nested(101), true},
      {"one list more", nested(102), false},
      {"as many entries as a frame may carry", nulls(kMaxEntries), true},
      {"one entry more", nulls(kMaxEntries + 1), false},
      {"as many entries in two lists and the list holding them", twoLists(kMaxEntries - 2), true},
      {"one entry more there", twoLists(kMaxEntries - 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cef_test_driver::ReadPipeFrame(c.frame, &read), c.read);
  }
}

// Announced counts cost nothing: a read allocates by what the frame holds. The frames are the
// size a render process may send at once without the browser side blinking (64 KiB), with counts
// that fit what follows them; read by their counts they would cost the browser side gigabytes.
TEST(PipeReadTest, HostileCountsCostWhatTheFrameHoldsNotWhatItAnnounces) {
  constexpr size_t kFrame = 64 * 1024;
  constexpr size_t kBound = 1024 * 1024;  // far below a read by the counts (kFrame entries of a list)
  cef_test_driver::PipeFrame read;
  // The count sees the runtime's allocations: a frame that holds its entries costs by them.
  Bytes nulls;
  nulls.out = messageHead(1, 1, "m");
  nulls.u32(static_cast<uint32_t>(kFrame));
  nulls.out.append(kFrame, static_cast<char>(kTypeNull));
  size_t cost = allocation_count::During([&] { EXPECT_TRUE(cef_test_driver::ReadPipeFrame(nulls.out, &read)); });
  read = cef_test_driver::PipeFrame();
  EXPECT_GT(cost, kFrame * 16) << "the count does not see the runtime's allocations";

  const std::map<std::string, std::string> hostile = {
      {"lists nested 100 deep, each announcing what the frame holds", nestedListsFrame(1, 1, 100, kFrame)},
      {"a list announcing what the frame holds, holding three nulls", wideListFrame(1, 1, kFrame)},
  };
  for (const auto& entry : hostile) {
    SCOPED_TRACE(entry.first);
    ASSERT_EQ(entry.second.size(), kFrame);
    cost = allocation_count::During([&] { EXPECT_FALSE(cef_test_driver::ReadPipeFrame(entry.second, &read)); });
    EXPECT_LT(cost, kBound);
  }
}

// The seeds of the pipe's fuzz target (tests/fuzz/corpus/fuzz_render_pipe): frames the render side
// writes, and the hostile frames above as reproducers. Run with FP_WRITE_FUZZ_SEEDS=1 to write them
// again after the pipe's format changed.
TEST(PipeFuzzSeeds, AreWhatTheRenderSideWritesNow) {
  CefRefPtr<CefSharedProcessMessageBuilder> builder = CefSharedProcessMessageBuilder::Create("region", 4);
  std::memcpy(builder->Memory(), "abcd", 4);
  struct Seed {
    const char* name;
    std::string frame;
    bool read;
  };
  const std::vector<Seed> seeds = {
      {"message_every_value_type", cef_test_driver::WritePipeFrame(1, 1, everyValueType()), true},
      {"message_without_arguments", cef_test_driver::WritePipeFrame(2, 5, CefProcessMessage::Create("page-ready")), true},
      {"message_region", cef_test_driver::WritePipeFrame(1, 3, builder->Build()), true},
      {"answer_result", cef_test_driver::WritePipeAnswer(1, true, "{\"a\":[1,2.5,\"x\"]}"), true},
      {"answer_exception", cef_test_driver::WritePipeAnswer(2, false, "ReferenceError: x is not defined"), true},
      {"pong", Bytes().u8(kOpPong).i64(0).out, true},
      {"nested_lists_announcing_huge_counts", nestedListsFrame(1, 1, 100, 64 * 1024), false},
      {"list_announcing_what_the_frame_holds", wideListFrame(1, 1, 64 * 1024), false},
  };
  const std::string dir = FRAMEPORT_SOURCE_DIR "/tests/fuzz/corpus/fuzz_render_pipe/";
  const bool write = std::getenv("FP_WRITE_FUZZ_SEEDS") != nullptr;
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    cef_test_driver::PipeFrame read;
    EXPECT_EQ(cef_test_driver::ReadPipeFrame(seed.frame, &read), seed.read);
    if (write) {
      std::ofstream(dir + seed.name, std::ios::binary) << seed.frame;
      continue;
    }
    std::ifstream in(dir + seed.name, std::ios::binary);
    ASSERT_TRUE(in) << "no seed file";
    std::ostringstream committed;
    committed << in.rdbuf();
    EXPECT_TRUE(committed.str() == seed.frame) << "the committed seed differs from what the render side writes now";
  }
}

// The hostile render process.
std::string modeOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--fp-hostile=", 13) == 0) return argv[i] + 13;
  return std::string();
}

bool readAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
bool sendFrame(int fd, const std::string& payload) {
  return writeAll(fd, Bytes().u32(static_cast<uint32_t>(payload.size())).out + payload);
}
int64 i64At(const std::string& payload, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(at + i < payload.size() ? payload[at + i] : 0);
  return static_cast<int64>(v);
}

// Answers pings and questions as a render process does (a question's answer is "honest <seq>"),
// and does what its mode says once its browser is created:
//   answers  answers questions 1 to 8 before they are asked ("forged")
//   hostile  sends the hostile frames, then a message "after" from the main frame
//   long     announces a frame of 256 MiB, sends 10 bytes of it and ends with exit code 1
int runHostileRenderer(const std::string& mode, int fd) {
  std::string payload;
  for (;;) {
    char header[4];
    if (!readAll(fd, header, sizeof(header))) return 0;
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(header[i]);
    payload.assign(n, '\0');
    if (n > 0 && !readAll(fd, &payload[0], n)) return 0;
    const uint8_t op = payload.empty() ? 0 : static_cast<uint8_t>(payload[0]);
    if (op == kOpEnd) return 0;
    if (op == kOpExitNow) ::_exit(1);
    if (op == kOpPing) sendFrame(fd, Bytes().u8(kOpPong).i64(i64At(payload, 1)).out);
    if (op == kOpEval || op == kOpLiveObjects) {
      const int64 seq = i64At(payload, 17);  // after the browser's and the frame's ids
      sendFrame(fd, cef_test_driver::WritePipeAnswer(seq, true, "\"honest " + std::to_string(seq) + "\""));
    }
    if (op != kOpBrowserCreated) continue;
    const int browser_id = static_cast<int>(i64At(payload, 1));
    const int64 main_frame = i64At(payload, 10);  // after the popup flag
    if (mode == "answers") {
      for (int64 seq = 1; seq <= 8; ++seq) sendFrame(fd, cef_test_driver::WritePipeAnswer(seq, true, "\"forged\""));
    } else if (mode == "hostile") {
      sendFrame(fd, nestedListsFrame(browser_id, main_frame, 100, 64 * 1024));
      sendFrame(fd, wideListFrame(browser_id, main_frame, 64 * 1024));
      sendFrame(fd, cef_test_driver::WritePipeFrame(browser_id, main_frame, CefProcessMessage::Create("after")));
    } else if (mode == "long") {
      writeAll(fd, Bytes().u32(256u * 1024u * 1024u).out + std::string(10, 'x'));
      ::_exit(1);
    }
  }
}

// The browser side's application: every render process plays the mode.
class HostileLaunch : public CefApp, public CefBrowserProcessHandler {
 public:
  explicit HostileLaunch(const std::string& mode) : mode_(mode) {}
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {
    command_line->AppendSwitchWithValue("fp-hostile", mode_);
  }

 private:
  const std::string mode_;
  IMPLEMENT_REFCOUNTING(HostileLaunch);
};

// TID_UI: what reaches the browser side.
class PipeClient : public CefClient, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status) override {
    terminated.push_back(status);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    received.push_back(message->GetName().ToString() + " from " + (f->IsMain() ? "main" : "another frame"));
    return true;
  }
  CefRefPtr<CefBrowser> browser;
  std::vector<std::string> received;
  std::vector<TerminationStatus> terminated;
  IMPLEMENT_REFCOUNTING(PipeClient);
};

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

class HostileRendererTest : public CefProcessTest, public ::testing::WithParamInterface<const char*> {
 protected:
  HostileRendererTest() { app_ = new HostileLaunch(GetParam()); }
  void SetUp() override {
    CefProcessTest::SetUp();
    cef_test_driver::Page page;
    page.title = "A";
    cef_test_driver::DefinePage("http://a.test/", page);
    client_ = new PipeClient();
  }
  void TearDown() override {
    if (client_->browser) client_->browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    CefProcessTest::TearDown();
  }
  void open() {
    CefWindowInfo info;
    CefBrowserSettings settings;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "http://a.test/", settings, nullptr, nullptr));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    ASSERT_TRUE(client_->browser);
  }
  bool runUntil(const std::function<bool()>& done) { return RunUntil(done, kWaitMs); }
  CefRefPtr<PipeClient> client_;
};

std::string modeName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

using ForgedAnswers = HostileRendererTest;
INSTANTIATE_TEST_SUITE_P(Pipe, ForgedAnswers, ::testing::Values("answers"), modeName);

// Answers to questions nobody asked are dropped: the questions asked later get their own answers.
TEST_P(ForgedAnswers, AreNotTakenForTheQuestionsAskedLater) {
  open();
  const int id = client_->browser->GetIdentifier();
  std::string result;
  EXPECT_TRUE(cef_test_driver::EvaluateInFrame(id, 0, "1", &result, kWaitMs));
  EXPECT_EQ(result, "\"honest 1\"");
  EXPECT_TRUE(cef_test_driver::EvaluateInFrame(id, 0, "2", &result, kWaitMs));
  EXPECT_EQ(result, "\"honest 2\"");
}

using HostileMessages = HostileRendererTest;
INSTANTIATE_TEST_SUITE_P(Pipe, HostileMessages, ::testing::Values("hostile"), modeName);

// Refused as malformed frames are: the client hears nothing of them, and the pipe goes on.
TEST_P(HostileMessages, AreRefusedAndThePipeGoesOn) {
  open();
  EXPECT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  EXPECT_EQ(client_->received, (std::vector<std::string>{"after from main"}));
  EXPECT_TRUE(client_->terminated.empty());
}

using LongFrame = HostileRendererTest;
INSTANTIATE_TEST_SUITE_P(Pipe, LongFrame, ::testing::Values("long"), modeName);

// A frame's announced length costs the browser side nothing until its bytes come.
TEST_P(LongFrame, CostsNothingUntilItsBytesCome) {
  allocation_count::StartWatching();
  open();
  EXPECT_TRUE(runUntil([&] { return !client_->terminated.empty(); }));
  const size_t largest = allocation_count::StopWatching();
  EXPECT_GT(largest, 0u) << "the watch saw no allocation";
  EXPECT_EQ(client_->terminated, (std::vector<cef_termination_status_t>{TS_ABNORMAL_TERMINATION}));
  EXPECT_LT(largest, 16u * 1024u * 1024u) << "the largest block allocated meanwhile";
}

}  // namespace

// A render process of this binary plays the hostile one; any other process runs the tests.
int main(int argc, char** argv) {
  const std::string mode = modeOf(argc, argv);
  if (!mode.empty()) {
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(argc, argv);
    return runHostileRenderer(mode, std::atoi(line->GetSwitchValue("fp-render-pipe").ToString().c_str()));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
