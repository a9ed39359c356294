#pragma once
// The module's SOAP bindings. The generated headers (one per folder, e.g. "WSTransacional.h") hold the contract
// classes and service proxies; endpoints and credentials are set on a proxy by whoever calls a service.
//
// Settings read when the bindings register (see zsoap::setting; by default the environment variables
// ZID_SOAP_PAMCARDNAMESPACE and ZID_SOAP_SAFETRACENAMESPACE):
//   "soap/PamCardNamespace"    namespace URI of the PamCard transaction service (WSTransacional)
//   "soap/SafeTraceNamespace"  namespace URI of the SafeTrace meat-traceability service (LeitorCarnesWS)
//   "soap/RavexNamespace"      namespace URI of Ravex's delivery-routing service, "http://HOST/sivirafull/Service.asmx"
//                              (WSIntegracaoRavex; the integration settings hold the host as web_service_host)

// Registers every binding with the SOAP registries; runs once, later calls do nothing.
void registerAllBindings();
