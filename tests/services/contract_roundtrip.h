#pragma once
// Round trips of data contracts for the binding tests: fill every member of a contract with a value of its
// type, and describe a contract's members (nested ones included) as text to compare what was written with
// what was read back. Also what the binding tests share about requests and schemas.

#include "registry.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace roundtrip {

// The type classes a binding registers, in registration order (element classes are read as these).
QList<const zsoap::ClassDesc*> typeClasses(const zsoap::BindingTable& table);

// Sets every member: edge values of each plain type (varied by `seed`), enumerations at their first or last
// wire name, lists with two items, and nested contracts while `depth` lasts.
void fill(zsoap::TRemotable& obj, int depth, int seed = 0);

// One value of the type as fill gives it: a filled contract (while depth lasts) or list, a plain value.
zsoap::Value valueFor(const zsoap::TypeDesc* t, int depth, int seed);

// "Member=value" lines in member order, nested contracts indented; absent members are left out.
QString describe(const zsoap::TRemotable& obj);

// The operation element of a request envelope as a document of its own, with the envelope's namespace
// declarations carried over so that prefixed values (xsi:type) keep their meaning.
QByteArray operationDocument(const QByteArray& envelope);

// The answer of a transport-management service to `operation`: its result element, with the prefixes "a" for
// the result wrapper's namespace and "i" for XML Schema instances, holding `result`.
QByteArray answer(const char* operation, const QByteArray& result);

// The canonical body content of a request, one blank of indentation per level below the operation element.
QString bodyContent(const QByteArray& xml);

// The SOAP operations a WSDL binds; -1 when it is not well-formed.
int wsdlOperations(const QByteArray& wsdl);

struct LintResult {
    bool ran = false;  // false: xmllint (Debian package libxml2-utils) is not installed
    bool compiled = false;
    int exitCode = -1;
    int validated = 0;
    QString errors;
};

// The schemas of the interface and of every type the roots reach, written to files and handed to
// `xmllint --schema` with the documents (name, content); with no documents it only compiles the schemas.
LintResult lint(const zsoap::InterfaceDesc& intf, const QList<const zsoap::TypeDesc*>& roots,
                const QList<QPair<QString, QByteArray>>& documents);

}  // namespace roundtrip

// Line by line, so that a failure shows the first line that differs rather than a truncated document.
#define COMPARE_LINES(actual, expected)                                                                                \
    do {                                                                                                               \
        const QStringList got_ = (actual).split(u'\n'), want_ = (expected).split(u'\n');                               \
        for (qsizetype i_ = 0; i_ < std::min(got_.size(), want_.size()); ++i_)                                         \
            QCOMPARE(got_[i_], want_[i_]);                                                                             \
        QCOMPARE(got_.size(), want_.size());                                                                           \
    } while (false)
