// The data-collection sender's own rules: the URL-block sampling and the call sequence on the module's
// entry points, against entry points of the test's own that record every call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>

#include "reports/data_collection_sender.h"

namespace {

// What the recording entry points saw, one line per call.
std::vector<std::string> calls;
DataCollectionApi::Handle nextHandle = 0;

std::string narrow(const wchar_t* text) { return text ? QString::fromWCharArray(text).toStdString() : "<null>"; }

DataCollectionApi::Handle recordCreate() {
  calls.push_back("create");
  return nextHandle;
}
int recordAdd(DataCollectionApi::Handle handle, const wchar_t* key, const wchar_t* value) {
  calls.push_back("add " + std::to_string(handle) + " " + narrow(key) + "=" + narrow(value));
  return 1;
}
int recordSend(const wchar_t* event, DataCollectionApi::Handle handle, INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d) {
  calls.push_back("send " + narrow(event) + " " + std::to_string(handle) + " " + std::to_string(a) + "," +
                  std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d));
  return 1;
}
int recordClose(DataCollectionApi::Handle handle) {
  calls.push_back("close " + std::to_string(handle));
  return 1;
}

DataCollectionApi recordingApi() {
  DataCollectionApi api;
  api.createDataHandle = recordCreate;
  api.addKeyValue = recordAdd;
  api.sendCommonEventInfoc = recordSend;
  api.closeDataHandle = recordClose;
  return api;
}

class DataCollectionSend : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    nextHandle = 0x5eed;
  }
};

TEST_F(DataCollectionSend, FieldsGoInKeyOrderThenTheSampleOnAHandleOfTheirOwn) {
  // Inserted out of order; "Z" sorts before "a" (UTF-16 code units), and a text beyond the BMP
  // arrives whole.
  std::map<QString, QString> fields;
  fields[QStringLiteral("url")] = QStringLiteral("https://example.test/p?q=\u00e9");
  fields[QStringLiteral("ismain")] = QStringLiteral("1");
  fields[QStringLiteral("Zeta")] = QString::fromUtf8("\xf0\x9f\x98\x80");
  fields[QStringLiteral("empty")] = QString();
  recordingApi().Send(QStringLiteral("some_event"), fields, 1000);
  const std::vector<std::string> expected = {
      "create",
      "add 24301 Zeta=\xf0\x9f\x98\x80",
      "add 24301 empty=",
      "add 24301 ismain=1",
      "add 24301 url=https://example.test/p?q=\xc3\xa9",
      "add 24301 sample=1000",
      "send some_event 24301 0,0,0,0",
      "close 24301",
  };
  EXPECT_EQ(calls, expected);
}

TEST_F(DataCollectionSend, AFieldNamedSampleIsSentAndTheSampleFollowsIt) {
  recordingApi().Send(QStringLiteral("e"), {{QStringLiteral("sample"), QStringLiteral("100")}}, 100);
  const std::vector<std::string> expected = {"create", "add 24301 sample=100", "add 24301 sample=100",
                                             "send e 24301 0,0,0,0", "close 24301"};
  EXPECT_EQ(calls, expected);
}

TEST_F(DataCollectionSend, ARefusedHandleEndsTheEvent) {
  nextHandle = 0;
  recordingApi().Send(QStringLiteral("e"), {{QStringLiteral("k"), QStringLiteral("v")}}, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"create"});
}

// Without any one entry point nothing at all is called: no handle is taken that could not be closed.
class DataCollectionIncomplete : public DataCollectionSend, public ::testing::WithParamInterface<int> {};

TEST_P(DataCollectionIncomplete, NothingIsCalled) {
  DataCollectionApi api = recordingApi();
  switch (GetParam()) {
    case 0: api.createDataHandle = nullptr; break;
    case 1: api.addKeyValue = nullptr; break;
    case 2: api.sendCommonEventInfoc = nullptr; break;
    case 3: api.closeDataHandle = nullptr; break;
  }
  EXPECT_FALSE(api.isComplete());
  api.Send(QStringLiteral("e"), {{QStringLiteral("k"), QStringLiteral("v")}}, 1);
  EXPECT_TRUE(calls.empty());
}

std::string missingEntryName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"Create", "AddKeyValue", "Send", "Close"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(MissingEntry, DataCollectionIncomplete, ::testing::Values(0, 1, 2, 3), missingEntryName);

struct SampleCase {
  const char* name;
  int forceSend;
  const char* device;
  int sample;  // 0: dropped
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class UrlBlockSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(UrlBlockSampling, ForcedEventsAlwaysGoOthersByTheDeviceValue) {
  const std::optional<int> sample = dataCollectionSample(GetParam().forceSend, QString::fromUtf8(GetParam().device));
  if (GetParam().sample == 0) {
    EXPECT_FALSE(sample.has_value()) << *sample;
  } else {
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(*sample, GetParam().sample);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlBlockSampling,
    ::testing::Values(SampleCase{"AllowedDeviceAC", 0, "0123456789AC", 1000},
                      SampleCase{"AllowedDeviceLowerAc", 0, "0123456789ac", 1000},
                      SampleCase{"AllowedDeviceMixedaC", 0, "0123456789aC", 1000},
                      SampleCase{"AllowedDeviceIsJustAC", 0, "AC", 1000},
                      SampleCase{"AllowedDeviceAB", 0, "0123456789AB", 0},
                      SampleCase{"AllowedDeviceACNotAtTheEnd", 0, "AC0123456789", 0},
                      SampleCase{"AllowedDeviceACWithTrailingSpace", 0, "0123456789AC ", 0},
                      SampleCase{"AllowedDeviceC", 0, "C", 0},
                      SampleCase{"AllowedNoDevice", 0, "", 0},
                      SampleCase{"DeniedDeviceAB", 2, "0123456789AB", 1},
                      SampleCase{"InvalidUrlNoDevice", 1, "", 1},
                      SampleCase{"SchemeDeviceAC", 6, "0123456789AC", 1},
                      SampleCase{"NegativeForceNoDevice", -1, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
