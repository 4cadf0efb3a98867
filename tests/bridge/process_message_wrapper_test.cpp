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

TEST_F(ProcessMessageWrapperTest, AReceivedMessageIsReadOnlyAndItsCopyIsNot) {
  CefRefPtr<CefBrowser> browser = open("http://start.test/");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(browser->GetIdentifier(),
                                                           browser->GetMainFrame()->GetIdentifier(), ping()));
  pump();
  ASSERT_EQ(client_->received.size(), 1u);
  CefRefPtr<CefProcessMessage> received = client_->received[0];
  XJSComPtr<IJSApiCefProcessMessage> wrapper = wrapped(received);
  EXPECT_TRUE(wrapper->IsValid());
  EXPECT_TRUE(wrapper->IsReadOnly());

  XJSComPtr<IJSApiCefProcessMessage> copy;
  EXPECT_EQ(wrapper->Copy(copy.put()), S_OK);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), wrapper.get());
  EXPECT_EQ(countOf(copy.get()), 1u);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_FALSE(copy->IsReadOnly());
  EXPECT_EQ(copy->GetName(), QString::fromUtf8("ping\u00e9"));
  CefRefPtr<CefProcessMessage> copied = unwrapCefProcessMessage(copy.get());
  ASSERT_TRUE(copied);
  EXPECT_FALSE(copied->GetArgumentList()->IsSame(received->GetArgumentList()));
  EXPECT_TRUE(copied->GetArgumentList()->IsEqual(received->GetArgumentList()));
}

}  // namespace
