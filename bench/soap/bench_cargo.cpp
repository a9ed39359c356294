// Registration of every binding at load and the serializer on a cargo load with 1,000 orders, in processor time.
// Run: build/bench/bench_cargo
#include "WSCargas.h"
#include "bindings.h"
#include "cputime.h"
#include "TSOAPSerializer.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// An order with every plain member set, as an integration would send it.
WSCargas::Pedido7* order(int i)
{
    // Walks the binding's member descriptors, so every member of a listed kind is filled however
    // many members Pedido7 declares. Kinds that reach the default branch stay unset.
    auto* p = new WSCargas::Pedido7;
    for (int m = 0; m < p->memberCount(); ++m) {
        switch (p->memberDesc(m).type->kind) {
        // The text carries the order number and a non-ASCII character, so each of the orders
        // serializes distinct text that needs encoding.
        case zsoap::TypeKind::String: p->setMemberValue(m, QStringLiteral("Pedido nº %1").arg(i)); break;
        case zsoap::TypeKind::Int:
        // Int and Long members both receive a qint64.
        case zsoap::TypeKind::Long: p->setMemberValue(m, qint64(i)); break;
        case zsoap::TypeKind::Boolean: p->setMemberValue(m, i % 2 == 0); break;
        case zsoap::TypeKind::Double: p->setMemberValue(m, i * 0.25); break;
        case zsoap::TypeKind::Decimal:
            // Decimal members take a newly allocated TXSDecimal passed as a TRemotable. For order
            // 5 its text is "5.37".
            p->setMemberValue(m,
                              static_cast<zsoap::TRemotable*>(new zsoap::TXSDecimal(QStringLiteral("%1.37").arg(i))));
            break;
        default: break;
        }
    }
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both namespace variables are set before registerAllBindings runs.
    qputenv("ZID_SOAP_PAMCARDNAMESPACE", "http://pamcard.bench/ws");
    qputenv("ZID_SOAP_SAFETRACENAMESPACE", "http://safetrace.bench/ws");

    // The heap figure is the change in mallinfo2's in-use bytes. It is computed in double so that
    // a shrinking heap prints as negative instead of wrapping the size_t.
    size_t before = heapInUse();
    double start = cpuMs();
    registerAllBindings();
    std::printf("register every binding: %.3f ms, %.1f KiB heap; registry: %d interfaces, %d types\n", cpuMs() - start,
                (double(heapInUse()) - double(before)) / 1024.0, zsoap::InvRegistry().interfaceCount(),
                zsoap::RemClassRegistry().typeCount());

    constexpr int orders = 1000;
    // Every time below is the total processor time divided by rounds, so it is the average of one
    // round.
    constexpr int rounds = 10;
    WSCargas::Carga4 carga;
    carga.setNumeroCarga(QStringLiteral("BENCH-1"));
    WSCargas::ArrayOfPedido pedidos;
    for (int i = 0; i < orders; ++i)
        pedidos.append(order(i));
    carga.setPedidos(pedidos);
    const QString ns =
        QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga");

    // xml keeps the last round's output; its size feeds the rate. Example: 2,000,000 bytes in 20
    // ms gives 2,000,000 / 20 / 1e3 = 100 MB/s.
    QByteArray xml;
    start = cpuMs();
    for (int r = 0; r < rounds; ++r)
        xml = zsoap::serializeObject(carga, ns, QStringLiteral("Carga"));
    double ms = (cpuMs() - start) / rounds;
    std::printf("write Carga with %d orders: %.2f ms, %.1f MB/s, %.0f orders/s (%lld bytes)\n", orders, ms,
                xml.size() / ms / 1e3, orders / ms * 1e3, qint64(xml.size()));

    // The baseline is taken again after writing, so the heap printed below counts only the object
    // that was read back.
    before = heapInUse();
    start = cpuMs();
    for (int r = 0; r < rounds; ++r) {
        // unique_ptr deletes each round's object at the end of the iteration, so rounds do not
        // pile up. The heap is sampled in round 0 while that object is still alive.
        std::unique_ptr<zsoap::TRemotable> read(zsoap::deserializeObject(xml, WSCargas::Carga4::classDesc));
        if (r == 0)
            std::printf("read  Carga: %lld orders, %.1f KiB heap while held\n",
                        qint64(static_cast<WSCargas::Carga4*>(read.get())->Pedidos().size()),
                        (double(heapInUse()) - double(before)) / 1024.0);
    }
    ms = (cpuMs() - start) / rounds;
    std::printf("read  Carga with %d orders: %.2f ms, %.1f MB/s, %.0f orders/s\n", orders, ms, xml.size() / ms / 1e3,
                orders / ms * 1e3);
    return 0;
}
