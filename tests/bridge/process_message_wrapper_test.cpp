// The process message wrapper against the stand-in's messages.
#include <string>

#include "browser_process.h"
#include "include/cef_process_message.h"

namespace {

class ProcessMessageWrapperTest : public BrowserProcess {};

CefRefPtr<CefProcessMessage> ping() {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ping\u00e9");
  message->GetArgumentList()->SetString(0, "first");
  message->GetArgumentList()->SetInt(1, 42);
  return message;
}

TEST_F(ProcessMessageWrapperTest, AnswersWhatItsMessageAnswers) {
  CefRefPtr<CefProcessMessage> message = ping();
  XJSComPtr<IJSApiCefProcessMessage> wrapper = wrapped(message);
  EXPECT_TRUE(wrapper->IsValid());
  EXPECT_FALSE(wrapper->IsReadOnly());
  EXPECT_EQ(wrapper->GetName(), QString::fromUtf8("ping\u00e9"));

  XJSComPtr<IJSApiCefListValue> arguments;
  EXPECT_EQ(wrapper->GetArgumentList(arguments.put()), S_OK);
  ASSERT_TRUE(arguments);
  EXPECT_EQ(countOf(arguments.get()), 1u);
  CefRefPtr<CefListValue> list = unwrapCefListValue(arguments.get());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->IsSame(message->GetArgumentList()));
}

TEST_F(ProcessMessageWrapperTest, ASentMessageIsReadOnlyAndItsCopyIsNot) {
  CefRefPtr<CefBrowser> browser = open("http://start.test/");
  ASSERT_TRUE(browser);
  CefRefPtr<CefProcessMessage> message = ping();
  XJSComPtr<IJSApiCefProcessMessage> wrapper = wrapped(message);
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
  ASSERT_EQ(cef_test_driver::MessagesToRenderer().size(), 1u);
  EXPECT_TRUE(wrapper->IsReadOnly());

  XJSComPtr<IJSApiCefProcessMessage> copy;
  EXPECT_EQ(wrapper->Copy(copy.put()), S_OK);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), wrapper.get());
  EXPECT_EQ(countOf(copy.get()), 1u);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_FALSE(copy->IsReadOnly());
  EXPECT_EQ(copy->GetName(), wrapper->GetName());
  CefRefPtr<CefProcessMessage> copied = unwrapCefProcessMessage(copy.get());
  ASSERT_TRUE(copied);
  EXPECT_FALSE(copied->GetArgumentList()->IsSame(message->GetArgumentList()));
  EXPECT_TRUE(copied->GetArgumentList()->IsEqual(message->GetArgumentList()));
}

}  // namespace
