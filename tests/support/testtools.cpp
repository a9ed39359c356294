/*
 * Runs outside tools and reduces their output to comparable text. run finds the program and runs
 * it with a two-minute limit. It reports whether the program was found, its exit code and its
 * output. The PDF helpers build on it.
 */
#include "testtools.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace testtools {

ToolRun run(const QString& program, const QStringList& args)
{
    ToolRun r;
    // A program name with '/' is used as a path; otherwise it is looked up on the PATH.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || !QFileInfo(path).isExecutable())
        return r;
    r.found = true;
    QProcess p;
    p.start(path, args);
    // On timeout the process is killed and waited for, so no child outlives the call.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool hasPythonModule(const QString& module)
{
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module}).ok();
}

ToolRun pdfText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString comparablePdfText(QString text)
{
    // Masks timestamps of the form dd/mm/yyyy hh:mm and the account name, then collapses the
    // blanks on each line.
    static const QRegularExpression printedAt(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    static const QRegularExpression user(QStringLiteral("Usuário: \\S+"));
    text.replace(printedAt, QStringLiteral("<printed>"));
    text.replace(user, QStringLiteral("<user>"));
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.simplified();
    return lines.join(u'\n');
}

}  // namespace testtools
