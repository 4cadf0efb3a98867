// Sends a CEF process message to the render process of one browser's frame.
#pragma once

#include "core/interfaces/jsapi_service.h"

class XJSCefRenderMessageService : public IJSApiRenderMessageService {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  HRESULT SendProcessMessage(int browserId, int64_t frameId, IJSApiCefProcessMessage* message) override;

 protected:
  virtual ~XJSCefRenderMessageService() = default;
};
