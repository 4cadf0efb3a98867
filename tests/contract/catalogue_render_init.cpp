// Catalogue of core/interfaces/jsapi_render_init.h.
#include "interface_catalogue.h"

#include "core/interfaces/jsapi_render_init.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiRenderInitList, "4770436A-5E29-4909-8F38-D8DB0BBB950E"),

  INTERFACE_WITH_IID(IJSApiRenderInitHandle, "3F07A900-9663-475C-BCF1-3F5BF853972E",
    SLOT(IJSApiRenderInitHandle, Reserved3),
    SLOT(IJSApiRenderInitHandle, Reserved4),
    SLOT(IJSApiRenderInitHandle, Reserved5),
    SLOT(IJSApiRenderInitHandle, Reserved6),
    SLOT(IJSApiRenderInitHandle, Reserved7),
    SLOT(IJSApiRenderInitHandle, GetState),
    SLOT(IJSApiRenderInitHandle, GetValue),
    SLOT(IJSApiRenderInitHandle, GetPointer)),

  INTERFACE_WITH_IID(IJSApiRenderInitRecord, "5E8C45A0-D10E-4000-9135-20C4362410DC",
    SLOT(IJSApiRenderInitRecord, Reserved3),
    SLOT(IJSApiRenderInitRecord, Reserved4),
    SLOT(IJSApiRenderInitRecord, Reserved5),
    SLOT(IJSApiRenderInitRecord, Reserved6),
    SLOT(IJSApiRenderInitRecord, GetValue),
    SLOT(IJSApiRenderInitRecord, GetState)),

  INTERFACE_WITH_IID(IJSApiRenderInitLink, "7ECBC597-9FF7-4A55-97F5-223C20F961D6",
    SLOT(IJSApiRenderInitLink, GetFirstPointer),
    SLOT(IJSApiRenderInitLink, GetValue),
    SLOT(IJSApiRenderInitLink, GetSecondPointer)));

