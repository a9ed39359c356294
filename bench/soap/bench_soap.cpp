// Registration cost of the bindings and serializer throughput, in processor time. Run: build/bench/bench_soap
#include "Synthetic.h"
#include "WSTransacional.h"
#include "bindings.h"
#include "cputime.h"

#include <QCoreApplication>

#include <cstdio>

extern const zsoap::BindingTable* const bench_soap_bindings[];

namespace {

// Runs f once and prints its processor milliseconds and heap change in KiB. The change is negative
// when f frees more than it allocates.
template <class F>
void measure(const char* what, F f)
{
    const size_t before = heapInUse();
    const double start = cpuMs();
    f();
    std::printf("%-52s %10.3f ms %10.1f KiB heap\n", what, cpuMs() - start,
                (double(heapInUse()) - double(before)) / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("ZID_SOAP_PAMCARDNAMESPACE", "http://pamcard.bench/ws");

    measure("register the module's bindings", [] { registerAllBindings(); });
    // Registering a second time measures the cost of a call that finds everything already
    // registered.
    measure("register them again (no effect)", [] { registerAllBindings(); });
    measure("register a synthetic binding of 700+700 classes", [] { zsoap::registerBindings(bench_soap_bindings); });
    std::printf("registry: %d interfaces, %d types\n\n", zsoap::InvRegistry().interfaceCount(),
                zsoap::RemClassRegistry().typeCount());

    constexpr int fieldCount = 10000;
    constexpr int rounds = 20;
    WSTransacional::requestTO req;
    req.setContext(QStringLiteral("Bench"));
    WSTransacional::Array_Of_fieldTO fields;
    for (int i = 0; i < fieldCount; ++i) {
        auto* f = new WSTransacional::fieldTO;
        f->setKey(QStringLiteral("campo%1").arg(i));
        f->setValue(QStringLiteral("valor número %1").arg(i));
        fields.append(f);
    }
    req.setFields(fields);

    // The serializer is built from the interface info in the registry, so it needs the
    // registrations above. Method index 0 is the one written and read below.
    zsoap::TSOAPSerializer s(*zsoap::InvRegistry().interfaceInfo(WSTransacional::WSTransacional::interfaceDesc));
    QByteArray request;
    double start = cpuMs();
    for (int r = 0; r < rounds; ++r)
        request = s.writeRequest(0, {zsoap::toValue(&req)});
    double ms = (cpuMs() - start) / rounds;
    std::printf("write execute(requestTO, %d fields): %.2f ms, %.1f MB/s, %.0f fields/s (%lld bytes)\n", fieldCount, ms,
                request.size() / ms / 1e3, fieldCount / ms * 1e3, qint64(request.size()));

    // The same fields as an answer: <return> holding the 10,000 <fields> entries.
    QByteArray answer = request;
    // The answer is made by renaming the request's own tags: execute becomes executeResponse, arg0
    // becomes return, and the context element is dropped. The replacements depend on the exact
    // spelling the writer produced; if that spelling differs, they silently match nothing.
    answer.replace("<NS1:execute>", "<NS1:executeResponse>").replace("</NS1:execute>", "</NS1:executeResponse>");
    answer.replace("<arg0>", "<return>").replace("</arg0>", "</return>");
    answer.replace("<context>Bench</context>", "");
    // The baseline is taken after the answer is built, so the printed heap covers only the value
    // read back.
    const size_t before = heapInUse();
    start = cpuMs();
    for (int r = 0; r < rounds; ++r) {
        // A fresh one-slot argument list is made each round for readResponse to fill.
        QList<zsoap::Value> args{zsoap::Value()};
        zsoap::Value v = s.readResponse(0, answer, args);
        if (r == 0) {
            const auto n = zsoap::fromValue<WSTransacional::responseTO>(v).size();
            std::printf("read  execute answer: %lld fields, %.1f KiB heap while held\n", qint64(n),
                        (double(heapInUse()) - double(before)) / 1024.0);
        }
        // Freeing each round's value keeps the rounds from accumulating memory and keeps the heap
        // figure to a single answer.
        zsoap::destroyValue(v);
    }
    ms = (cpuMs() - start) / rounds;
    std::printf("read  execute answer (%d fields): %.2f ms, %.1f MB/s, %.0f fields/s\n", fieldCount, ms,
                answer.size() / ms / 1e3, fieldCount / ms * 1e3);
    return 0;
}
