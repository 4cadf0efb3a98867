// Stream readers and writers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "include/cef_stream.h"

namespace {

TEST(StreamsTest, DataReaderSeeksWithinItsCopy) {
  std::string text = "0123456789";
  CefRefPtr<CefStreamReader> r = CefStreamReader::CreateForData(&text[0], text.size());
  ASSERT_TRUE(r);
  text[0] = 'X';  // the reader holds its own copy
  char buf[4] = {};
  EXPECT_EQ(r->Read(buf, 2, 2), 2u);  // two elements of two bytes
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(r->Tell(), 4);
  EXPECT_EQ(r->Seek(-3, SEEK_END), 0);
  EXPECT_EQ(r->Read(buf, 2, 2), 1u);  // only whole elements
  EXPECT_EQ(r->Seek(100, SEEK_SET), -1);
  EXPECT_EQ(r->Seek(0, SEEK_END), 0);
  EXPECT_EQ(r->Eof(), 1);
  EXPECT_FALSE(r->MayBlock());
}

TEST(StreamsTest, FileWriterAndReaderRoundTrip) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const std::string dir = temp.path().toStdString();
  const std::string path = std::string(dir) + "/data.bin";
  {
    CefRefPtr<CefStreamWriter> w = CefStreamWriter::CreateForFile(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Write("abcdef", 1, 6), 6u);
    EXPECT_EQ(w->Flush(), 0);
  }  // the last reference closes the file
  CefRefPtr<CefStreamReader> r = CefStreamReader::CreateForFile(path);
  ASSERT_TRUE(r);
  char buf[8] = {};
  EXPECT_EQ(r->Read(buf, 1, sizeof(buf)), 6u);
  EXPECT_STREQ(buf, "abcdef");
  r = nullptr;
  EXPECT_FALSE(CefStreamReader::CreateForFile(std::string(dir) + "/missing"));
}

}  // namespace
