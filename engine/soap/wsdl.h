#pragma once
// WSDL 1.1 and XML Schema documents built from what the bindings registered, for people who mock the services
// or check messages with third-party tools. They describe the wire form the serializer writes.

#include "registry.h"

#include <QByteArray>
#include <QMap>

namespace zsoap {

// One schema document per namespace, each importing the others it refers to by schemaLocation (the file names
// of schemaFileName); `roots` and every type they reach are declared, with the element classes of each
// contract. The service namespace of `intf`, when given, also declares the operations' request and response
// elements (document style).
QMap<QString, QByteArray> buildSchemas(const QList<const TypeDesc*>& roots, const InterfaceDesc* intf = nullptr);
QString schemaFileName(const QString& ns);

// The WSDL of a registered interface, its schemas inline; `location` is the service address written into it.
// Throws ESOAPError for an interface that is not registered.
QByteArray buildWsdl(const InterfaceDesc& intf, const QString& location = QStringLiteral("http://localhost/"));

}  // namespace zsoap
