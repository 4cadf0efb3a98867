// Render init data: the record the host hands to CreateBrowserWithRenderInitData, and the four
// host interfaces that the library probes for inside its variants. Only the slots named are called;
// the others keep the positions of the host's declarations.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_iid.h"
#include "jsapi_variant.h"

// Read only. An empty idText means there is no render init data at all.
struct JSApiRenderInitData {
  QString idText;
  int32_t reserved1 = 0;  // not read
  QString secondText;
  QString thirdText;
  uint8_t reserved2[8] = {};  // not read
  int32_t firstFlag = 0;      // non-zero: true
  void* firstPointer = nullptr;
  void* secondPointer = nullptr;
  int32_t secondFlag = 0;  // non-zero: true
  std::vector<JSApiVariant> extraItems;
};

// The record that IJSApiRenderInitHandle and IJSApiRenderInitRecord hand out.
struct JSApiRenderInitState {
  int32_t first;
  int64_t second;
};

// A host list of nested items. No method is called: the items are read through the object's layout.
struct IJSApiRenderInitList : public IUnknown {};
JSAPI_DECLARE_IID(IJSApiRenderInitList, "4770436A-5E29-4909-8F38-D8DB0BBB950E");

// The layout of a host list object as seen from its IJSApiRenderInitList pointer: three 32-bit
// members after the interface pointer, then the nested items.
struct JSApiRenderInitListObject : public IJSApiRenderInitList {
  int32_t reserved[3];
  std::vector<JSApiVariant> items;
};

struct IJSApiRenderInitHandle : public IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual const JSApiRenderInitState* GetState() = 0;
  virtual int32_t GetValue() = 0;
  virtual void* GetPointer() = 0;
};
JSAPI_DECLARE_IID(IJSApiRenderInitHandle, "3F07A900-9663-475C-BCF1-3F5BF853972E");

struct IJSApiRenderInitRecord : public IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual int32_t GetValue() = 0;
  virtual const JSApiRenderInitState* GetState() = 0;
};
JSAPI_DECLARE_IID(IJSApiRenderInitRecord, "5E8C45A0-D10E-4000-9135-20C4362410DC");

struct IJSApiRenderInitLink : public IUnknown {
  virtual void* GetFirstPointer() = 0;   // written third among the link's items
  virtual int32_t GetValue() = 0;
  virtual void* GetSecondPointer() = 0;  // written first
};
JSAPI_DECLARE_IID(IJSApiRenderInitLink, "7ECBC597-9FF7-4A55-97F5-223C20F961D6");
