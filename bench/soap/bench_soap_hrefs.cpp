// zid050 soap call on an RPC answer whose items all refer (href) to one large part: wall time and peak memory of
// the call, and how much JSON it printed. A loopback server in this process answers SDMCep.AS_GetParams with
// REFS references to one 1 MiB string; each call runs under /usr/bin/time.
// Run: build/bench/bench_soap_hrefs build/bin/zid050 [REFS...]   (default 500 5000)
//
// Figures on the 2-core build machine (wall s, peak resident MiB, JSON bytes printed, outcome), before the reader
// charged a shared part at each use and after:
//   500 references     89.7 s  3532 MiB  524,294,048 B  printed          0.34 s  33 MiB  0 B  refused (budget)
//   5,000 references   58.0 s  4129 MiB  0 B  std::bad_alloc at an      0.33 s  34 MiB  0 B  refused (budget)
//                      8 GiB address-space limit (ulimit -v)
//   20 references                                                       2.21 s 172 MiB  20,971,808 B  printed
#include "loopserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_soap_hrefs ZID050 [REFS...]\n");
        return 2;
    }
    QList<int> counts;
    for (const QString& a : args.mid(1))
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {500, 5000};
    QTemporaryFile json;
    if (!json.open() || json.write("{\"ProviderName\": \"p\"}") < 0)
        return 1;
    json.flush();
    std::printf("%10s %10s %12s %14s %6s  %s\n", "references", "wall s", "peak MiB", "JSON bytes", "exit", "error");
    for (int refs : counts) {
        LoopServer server;
        server.reply(200,
                     envelope("<ns1:AS_GetParamsResponse xmlns:ns1='urn:U_SDM-ISDMCep' "
                              "xmlns:SOAP-ENC='http://schemas.xmlsoap.org/soap/encoding/'>"
                              "<return xsi:type='SOAP-ENC:Array'>" +
                              QByteArray("<item href='#p'/>").repeated(refs) +
                              "</return></ns1:AS_GetParamsResponse><s id='p' xsi:type='xsd:string'>" +
                              QByteArray(1 << 20, 'x') + "</s>"));
        QProcess p;
        qint64 printed = 0;
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] { printed += p.readAllStandardOutput().size(); });
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        p.start(QStringLiteral("/usr/bin/time"),
                {QStringLiteral("-f"), QStringLiteral("TIME %e %M"), args[0], QStringLiteral("soap"),
                 QStringLiteral("call"), QStringLiteral("SDMCep"), QStringLiteral("AS_GetParams"),
                 QStringLiteral("--endpoint"), server.url().toString(), QStringLiteral("--json"), json.fileName(),
                 QStringLiteral("--timeout"), QStringLiteral("0")});
        if (!p.waitForStarted())
            return 1;
        loop.exec();
        printed += p.readAllStandardOutput().size();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString times = err.section(QStringLiteral("TIME "), -1).trimmed();
        const QString message = err.section(QStringLiteral("TIME "), 0, 0).trimmed().section(u'\n', 0, 0);
        std::printf("%10d %10s %12.0f %14lld %6d  %s\n", refs, qPrintable(times.section(u' ', 0, 0)),
                    times.section(u' ', 1, 1).toDouble() / 1024, printed, p.exitCode(), qPrintable(message.left(100)));
        std::fflush(stdout);
    }
    return 0;
}
