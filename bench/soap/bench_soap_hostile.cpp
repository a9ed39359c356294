// Hostile answers through the answer reader: processor time and peak memory of each, one child process per case
// so that the peak belongs to that case alone. Run: build/bench/bench_soap_hostile [case...]
//
// Figures on the 2-core build machine, before the reader was bounded and after (cpu s, peak MiB, outcome):
//   reference chain 1.4 KB           3.44 s   516 MiB  read              0.01 s     5 MiB  refused
//   reference chain 2.3 KB          41.83 s  4050 MiB  std::bad_alloc    0.01 s     5 MiB  refused
//   100,000 declarations, 8 MB      18.03 s   126 MiB  read              0.33 s    56 MiB  refused
//     the same, not bounded                                             0.77 s    97 MiB  read
//   empty elements, 60 MiB          24.95 s  1948 MiB  read              2.40 s   334 MiB  refused
//   ordinary answer, 200,000 strings 0.77 s   104 MiB  read              0.50 s    67 MiB  read
#include "loopserver.h"
#include "TSOAPSerializer.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

namespace {

using namespace zsoap;

const ParamDesc rpcParams[] = {{"Dados", &xsAnyType, pmOut}};
const MethodDesc rpcMethods[] = {{"Trocar", rpcParams, 1, &xsAnyType, nullptr}};
const InterfaceDesc rpcIntf{"IBenchRpc", "{0}", rpcMethods, 1, {}};

QByteArray answerEnvelope(const QByteArray& body, const QByteArray& wrapperAttrs = {}, const QByteArray& after = {})
{
    return "<?xml version='1.0' encoding='utf-8'?>"
           "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/' "
           "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
           "<soap:Body><r:TrocarResponse xmlns:r='urn:bench' " +
        wrapperAttrs + ">" + body + "</r:TrocarResponse>" + after + "</soap:Body></soap:Envelope>";
}

QByteArray referenceChain(int levels)
{
    return answerEnvelope("<return href='#l0'/>", {}, referenceChainParts(levels));
}

QByteArray chainOfSize(qsizetype bytes)
{
    int levels = 1;
    while (referenceChain(levels + 1).size() <= bytes)
        ++levels;
    return referenceChain(levels);
}

// `count` declarations in scope on the response element; every item names its type by the prefix "t". With
// `qtWorst` the prefixes in use are declared first, so that Qt's own lookup, which scans from the innermost
// declaration, passes all the others for every element and attribute; otherwise they are declared last (Qt finds
// them at once and only a lookup that scans from the first declaration pays).
QByteArray manyDeclarations(int count, qsizetype bytes, bool qtWorst)
{
    const QByteArray used = "xmlns:t='http://www.w3.org/2001/XMLSchema' "
                            "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns='urn:items' ";
    QByteArray decls = qtWorst ? used : QByteArray();
    for (int i = 0; i < count - 3; ++i)
        decls += "xmlns:p" + QByteArray::number(i) + "='urn:n" + QByteArray::number(i) + "' ";
    if (!qtWorst)
        decls += used;
    const QByteArray item = "<i xsi:type='t:string'>v</i>";
    const qsizetype fixed = answerEnvelope("<return></return>", decls).size();
    QByteArray body;
    body.reserve(bytes);
    while (fixed + body.size() + item.size() <= bytes)
        body += item;
    return answerEnvelope("<return>" + body + "</return>", decls);
}

// An ordinary answer of `count` strings, to see what the bounds cost where nothing is hostile.
QByteArray plainStrings(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<i xsi:type='xsd:string'>valor n\xc3\xbamero " + QByteArray::number(i) + "</i>";
    return answerEnvelope("<return>" + body + "</return>");
}

QByteArray emptyElements(qsizetype bytes)
{
    QByteArray body;
    body.reserve(bytes);
    while (body.size() + 4 < bytes - 300)
        body += "<e/>";
    return answerEnvelope("<return>" + body + "</return>");
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs the read in a child process; prints its processor time, peak resident memory and outcome.
void runCase(const char* name, const QByteArray& answer, rlim_t addressLimit, ReadLimits limits = {})
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (addressLimit) {
            const rlimit rl{addressLimit, addressLimit};
            setrlimit(RLIMIT_AS, &rl);
        }
        const char* outcome = "read";
        try {
            TSOAPSerializer s(*InvRegistry().interfaceInfo(rpcIntf));
            s.setLimits(limits);
            QList<Value> args;
            Value v = s.readResponse(0, answer, args);
            destroyValue(v);
        } catch (const ESOAPError& e) {
            std::printf("    refused: %s\n", e.what());
            outcome = "refused";
        } catch (const std::bad_alloc&) {
            outcome = "std::bad_alloc";
        }
        std::printf("    outcome: %s\n", outcome);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    std::printf("%-44s %9.1f KiB answer %9.2f s cpu %9.1f MiB peak%s\n", name, answer.size() / 1024.0,
                seconds(ru.ru_utime) + seconds(ru.ru_stime), ru.ru_maxrss / 1024.0,
                WIFSIGNALED(status) ? "  (killed by a signal)" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InvRegistry().RegisterInterface(rpcIntf, QStringLiteral("urn:bench"));

    const auto wanted = [&](const char* name) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], name) == 0)
                return true;
        return false;
    };
    constexpr rlim_t fourGiB = rlim_t(4) << 30;
    if (wanted("chain"))
        runCase("reference chain, 1.4 KB", chainOfSize(1400), fourGiB);
    if (wanted("chain2"))
        runCase("reference chain, 2.3 KB", chainOfSize(2300), fourGiB);
    if (wanted("decl")) {
        const QByteArray answer = manyDeclarations(100000, 8 << 20, false);
        runCase("100,000 declarations, 8 MB", answer, fourGiB);
        ReadLimits unbounded;
        unbounded.maxNamespaces = 1 << 20;
        runCase("  the same, declarations not bounded", answer, fourGiB, unbounded);
    }
    if (wanted("declqt"))
        runCase("100,000 declarations, 8 MB, Qt's worst order", manyDeclarations(100000, 8 << 20, true), fourGiB);
    if (wanted("empty"))
        runCase("empty elements, 60 MiB", emptyElements(60 << 20), rlim_t(6) << 30);
    if (wanted("plain"))
        runCase("ordinary answer, 200,000 strings", plainStrings(200000), fourGiB);
    return 0;
}
