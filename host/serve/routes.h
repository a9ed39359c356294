#pragma once
// The JSON API's routes: the server dispatches on this table, and a test
// holds it against the OpenAPI document served at /api/openapi.json.

namespace serve {

enum class RouteId { Companies, CreateReport, ReportState, DeleteReport, Pdf, Xlsx, PageImage, OpenApi };

struct Route {
    const char* method;
    const char* path;  // "{name}" stands for one path segment, with an optional suffix ("{n}.png")
    RouteId id;
};

inline constexpr Route kApiRoutes[] = {
    {"GET", "/api/companies", RouteId::Companies},
    {"POST", "/api/reports", RouteId::CreateReport},
    {"GET", "/api/reports/{id}", RouteId::ReportState},
    {"DELETE", "/api/reports/{id}", RouteId::DeleteReport},
    {"GET", "/api/reports/{id}/pdf", RouteId::Pdf},
    {"GET", "/api/reports/{id}/xlsx", RouteId::Xlsx},
    {"GET", "/api/reports/{id}/pages/{n}.png", RouteId::PageImage},
    {"GET", "/api/openapi.json", RouteId::OpenApi},
};

}  // namespace serve
