// Catalogue of core/interfaces/jsapi_render_init.h.
#include "interface_catalogue.h"

#include "core/interfaces/jsapi_render_init.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiRenderInitList, "4770436A-5E29-4909-8F38-D8DB0BBB950E"),

  INTERFACE_WITH_IID(IJSApiRenderInitHandle, "3F07A900-9663-475C-BCF1-3F5BF853972E",
    SLOT(IJSApiRenderInitHandle, Reserved3, HRESULT()),
    SLOT(IJSApiRenderInitHandle, Reserved4, HRESULT()),
    SLOT(IJSApiRenderInitHandle, Reserved5, HRESULT()),
    SLOT(IJSApiRenderInitHandle, Reserved6, HRESULT()),
    SLOT(IJSApiRenderInitHandle, Reserved7, HRESULT()),
    SLOT(IJSApiRenderInitHandle, GetState, const JSApiRenderInitState*()),
    SLOT(IJSApiRenderInitHandle, GetValue, int32_t()),
    SLOT(IJSApiRenderInitHandle, GetPointer, void*())),

  INTERFACE_WITH_IID(IJSApiRenderInitRecord, "5E8C45A0-D10E-4000-9135-20C4362410DC",
    SLOT(IJSApiRenderInitRecord, Reserved3, HRESULT()),
    SLOT(IJSApiRenderInitRecord, Reserved4, HRESULT()),
    SLOT(IJSApiRenderInitRecord, Reserved5, HRESULT()),
    SLOT(IJSApiRenderInitRecord, Reserved6, HRESULT()),
    SLOT(IJSApiRenderInitRecord, GetValue, int32_t()),
    SLOT(IJSApiRenderInitRecord, GetState, const JSApiRenderInitState*())),

  INTERFACE_WITH_IID(IJSApiRenderInitLink, "7ECBC597-9FF7-4A55-97F5-223C20F961D6",
    SLOT(IJSApiRenderInitLink, GetFirstPointer, void*()),
    SLOT(IJSApiRenderInitLink, GetValue, int32_t()),
    SLOT(IJSApiRenderInitLink, GetSecondPointer, void*())));

