// Feeds arbitrary bytes to the answer reader. The first byte picks the entry point: a document/literal answer, an
// RPC-encoded answer, a contract alone, or the fault check of an HTTP error; the rest is the answer. Whatever is
// read is written back, and every object it built must be gone afterwards.
#include "Fixture.h"
#include "Fixture2.h"
#include "TSOAPSerializer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern const zsoap::BindingTable* const fuzz_soap_reader_bindings[];

using namespace zsoap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        registerBindings(fuzz_soap_reader_bindings);
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    const QByteArray xml(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    ReadLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxMemory = 32 << 20;  // keeps each run quick; the budget logic is the same at any size
    try {
        switch (data[0] % 4) {
        case 0: {
            TSOAPSerializer s(*InvRegistry().interfaceInfo(Fixture::IFixture::interfaceDesc));
            s.setLimits(limits);
            QList<Value> args(3);
            Value v = s.readResponse(0, xml, args);
            if (auto* o = fromValue<TRemotable*>(v))
                serializeObject(*o, QStringLiteral("urn:f"), QStringLiteral("r"));
            destroyValue(v);
            break;
        }
        case 1: {
            TSOAPSerializer s(*InvRegistry().interfaceInfo(Fixture::IRpc::interfaceDesc));
            s.setLimits(limits);
            QList<Value> args(3);
            Value v = s.readResponse(0, xml, args);
            QList<Value> back{Value(QStringLiteral("n")), args[1], args[2]};
            s.writeRequest(0, back);
            destroyValue(v);
            break;
        }
        case 2: {
            std::unique_ptr<TRemotable> o(deserializeObject(xml, Fixture2::Bitrem::classDesc, limits));
            serializeObject(*o, QStringLiteral("urn:f"), QStringLiteral("r"));
            break;
        }
        default: raiseFault(xml, limits);
        }
    } catch (const ESOAPError&) {
        // refusing an answer is the expected outcome for most inputs
    }
    if (TRemotable::liveInstances() != 0)
        std::abort();  // an object read from the answer outlived it
    return 0;
}
