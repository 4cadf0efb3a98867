// Streams both ways: the reader and writer wrappers over the stand-in's streams and over CEF handlers
// that write down their calls, and the host's read and write handlers under CEF's streams, with the
// counts CEF hears bounded by what it asked for.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/streams.h"
#include "bridge/wrapper_factories.h"
#include "include/cef_stream.h"
#include "network_test_support.h"
#include "test_cef_objects.h"
#include "test_host_objects.h"

namespace {

using nettest::CallRecord;
using nettest::hostWrapper;

const int64_t kBeyond4GiB = (int64_t(1) << 32) + 7;

TEST(StreamReaderWrapper, ReadsSeeksAndTellsAsCefsReader) {
  char data[] = "abcdefgh";
  XJSComPtr<IJSApiCefStreamReader> reader =
      hostWrapper(wrapCefStreamReader, CefStreamReader::CreateForData(data, 8));
  ASSERT_TRUE(reader);
  char out[8] = {};
  EXPECT_EQ(reader->Read(out, 2, 3), 3u) << "three elements of two bytes";
  EXPECT_EQ(std::string(out, 6), "abcdef");
  EXPECT_EQ(reader->Tell(), 6);
  EXPECT_EQ(reader->Eof(), 0);
  EXPECT_EQ(reader->Read(out, 2, 3), 1u) << "CEF's short count";
  EXPECT_EQ(reader->Eof(), 1);
  EXPECT_EQ(reader->Seek(-3, SEEK_END), 0) << "a negative offset reaches CEF as it is";
  EXPECT_EQ(reader->Tell(), 5);
  EXPECT_NE(reader->Seek(-9, SEEK_CUR), 0) << "CEF's refusal";
  EXPECT_NE(reader->Seek(kBeyond4GiB, SEEK_SET), 0) << "all 64 bits of the offset, not position 7";
  EXPECT_EQ(reader->Tell(), 5);
  EXPECT_FALSE(reader->MayBlock());
}

CallRecord heard;

// A CEF writer handler that writes down what it is given and answers a large position.
class HeardWriteHandler : public TestCefWriteHandler {
 public:
  size_t Write(const void* ptr, size_t size, size_t n) override {
    heard.note(QString("write [%1] %2 %3").arg(QString::fromLatin1(static_cast<const char*>(ptr), int(size * n))).arg(size).arg(n));
    return n;
  }
  int Seek(int64 offset, int whence) override {
    heard.note(QString("seek %1 %2").arg(offset).arg(whence));
    return -1;
  }
  int64 Tell() override { return kBeyond4GiB; }
  int Flush() override { return 7; }
  bool MayBlock() override { return true; }
};

TEST(StreamWriterWrapper, WritesSeeksTellsAndFlushesAsCefsWriter) {
  XJSComPtr<IJSApiCefStreamWriter> writer =
      hostWrapper(wrapCefStreamWriter, CefStreamWriter::CreateForHandler(new HeardWriteHandler));
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->Write("abcd", 2, 2), 2u);
  EXPECT_EQ(writer->Seek(-kBeyond4GiB, SEEK_CUR), -1);
  EXPECT_EQ(writer->Tell(), kBeyond4GiB) << "all 64 bits of the position";
  EXPECT_EQ(writer->Flush(), 7);
  EXPECT_TRUE(writer->MayBlock());
  EXPECT_EQ(heard.take(), (QStringList{"write [abcd] 2 2", QString("seek %1 %2").arg(-kBeyond4GiB).arg(SEEK_CUR)}));
}

// A host read handler with a fixed answer to Read, writing down what it was asked.
class HostReader : public TestHostReadHandler {
 public:
  uint32_t Read(void* ptr, uint32_t size, uint32_t n) override {
    heard.note(QString("read %1 %2").arg(size).arg(n));
    if (ptr && size == 1) std::memcpy(ptr, "xyz", std::min<uint32_t>(n, 3));
    return answer;
  }
  int32_t Seek(int64_t offset, int32_t whence) override {
    heard.note(QString("seek %1 %2").arg(offset).arg(whence));
    return 0;
  }
  int64_t Tell() override { return kBeyond4GiB; }
  int32_t Eof() override { return 1; }
  bool MayBlock() override { return true; }
  uint32_t answer = 0;
};

class HostWriter : public TestHostWriteHandler {
 public:
  uint32_t Write(const void* ptr, uint32_t size, uint32_t n) override {
    // The bytes of a small write only: a clamped count is not the size of the buffer.
    const uint64_t bytes = uint64_t(size) * n;
    const QString what = bytes <= 16 ? QString::fromLatin1(static_cast<const char*>(ptr), int(bytes)) : "...";
    heard.note(QString("write [%1] %2 %3").arg(what).arg(size).arg(n));
    return answer;
  }
  int32_t Seek(int64_t offset, int32_t whence) override {
    heard.note(QString("seek %1 %2").arg(offset).arg(whence));
    return -1;
  }
  int64_t Tell() override { return -kBeyond4GiB; }
  int32_t Flush() override { return 3; }
  bool MayBlock() override { return false; }
  uint32_t answer = 0;
};

// A reader over the host's own handler, as the service makes one: the position and the blocking
// answer cross both layers whole.
TEST(StreamReaderWrapper, TellsAndSeeksWithAllSixtyFourBitsAndSaysItMayBlock) {
  HostReader hostReader;
  XJSComPtr<IJSApiCefStreamReader> reader =
      hostWrapper(wrapCefStreamReader, CefStreamReader::CreateForHandler(wrapHostReadHandler(&hostReader)));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Tell(), kBeyond4GiB);
  EXPECT_EQ(reader->Seek(-kBeyond4GiB, SEEK_CUR), 0);
  EXPECT_TRUE(reader->MayBlock());
  EXPECT_EQ(heard.take(), QStringList{QString("seek %1 %2").arg(-kBeyond4GiB).arg(SEEK_CUR)});
}

TEST(HostStreamHandlers, ServeCefsStreamsWithTheirOwnAnswers) {
  HostReader hostReader;
  HostWriter hostWriter;
  {
    CefRefPtr<CefStreamReader> reader = CefStreamReader::CreateForHandler(wrapHostReadHandler(&hostReader));
    CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForHandler(wrapHostWriteHandler(&hostWriter));
    ASSERT_TRUE(reader && writer);
    char out[4] = {};
    hostReader.answer = 3;
    EXPECT_EQ(reader->Read(out, 1, 4), 3u);
    EXPECT_EQ(std::string(out, 3), "xyz");
    EXPECT_EQ(reader->Seek(-kBeyond4GiB, SEEK_END), 0);
    EXPECT_EQ(reader->Tell(), kBeyond4GiB);
    EXPECT_EQ(reader->Eof(), 1);
    EXPECT_TRUE(reader->MayBlock());
    hostWriter.answer = 1;
    EXPECT_EQ(writer->Write("ab", 2, 1), 1u);
    EXPECT_EQ(writer->Seek(kBeyond4GiB, SEEK_SET), -1);
    EXPECT_EQ(writer->Tell(), -kBeyond4GiB);
    EXPECT_EQ(writer->Flush(), 3);
    EXPECT_FALSE(writer->MayBlock());
    EXPECT_EQ(heard.take(), (QStringList{"read 1 4", QString("seek %1 %2").arg(-kBeyond4GiB).arg(SEEK_END), "write [ab] 2 1",
                                         QString("seek %1 %2").arg(kBeyond4GiB).arg(SEEK_SET)}));
    EXPECT_EQ(hostReader.refs(), 2u);
  }
  EXPECT_EQ(hostReader.refs(), 1u) << "the stream's end gave the handler back";
  EXPECT_EQ(hostWriter.refs(), 1u);
}

TEST(HostStreamHandlers, CefHearsNoMoreElementsThanItAskedFor) {
  HostReader hostReader;
  HostWriter hostWriter;
  CefRefPtr<CefReadHandler> reader = wrapHostReadHandler(&hostReader);
  CefRefPtr<CefWriteHandler> writer = wrapHostWriteHandler(&hostWriter);
  char buffer[8] = {};
  struct Case {
    uint32_t answer;
    size_t n;
    size_t heard;
  };
  for (const Case& c : {Case{5, 8, 5}, Case{8, 8, 8}, Case{9, 8, 8}, Case{UINT32_MAX, 2, 2}, Case{1, 0, 0}}) {
    SCOPED_TRACE(QString("host answers %1 of %2").arg(c.answer).arg(c.n).toStdString());
    hostReader.answer = hostWriter.answer = c.answer;
    EXPECT_EQ(reader->Read(buffer, 1, c.n), c.heard);
    EXPECT_EQ(writer->Write(buffer, 1, c.n), c.heard);
  }
  heard.take();
}

TEST(HostStreamHandlers, CefsSizesBeyond32BitsReachTheHostClamped) {
  if (sizeof(size_t) <= sizeof(uint32_t)) GTEST_SKIP() << "size_t is the host's width here";
  HostReader hostReader;
  HostWriter hostWriter;
  hostReader.answer = hostWriter.answer = 2;
  CefRefPtr<CefReadHandler> reader = wrapHostReadHandler(&hostReader);
  CefRefPtr<CefWriteHandler> writer = wrapHostWriteHandler(&hostWriter);
  const size_t huge = size_t(kBeyond4GiB);
  char buffer[2] = {'p', 'q'};
  EXPECT_EQ(reader->Read(buffer, 2, huge), 2u);
  EXPECT_EQ(reader->Read(buffer, huge, 3), 2u);
  EXPECT_EQ(writer->Write(buffer, 1, huge), 2u);
  EXPECT_EQ(heard.take(), (QStringList{QString("read 2 %1").arg(UINT32_MAX), QString("read %1 3").arg(UINT32_MAX),
                                       QString("write [...] 1 %1").arg(UINT32_MAX)}))
      << "not cut to their low bits (which would be 7)";
}

}  // namespace
