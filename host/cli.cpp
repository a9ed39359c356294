/*
 * Implements the shared command-line plumbing. CommandLine wraps a QCommandLineParser that already
 * holds the help, hidden help-all and version options. Its parse answers those first, then checks
 * parse errors, stray positional arguments and required options, and sends every usage problem
 * through usageError, which prints the message and the rewritten help on standard error. Output
 * binds an unbuffered QFile to the stdout descriptor so that finish can see lost writes, and print
 * is a one-shot Output. connectionProblem turns a failed parse of a --db value into a message, and
 * reportError gives every complaint the same program-and-command prefix.
 */
#include "cli.h"

#include "zdb.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace cli {

void reportError(const QString& command, const QString& message)
{
    // A fresh stream on stderr for each call; QTextStream flushes when it is destroyed at the end
    // of the function.
    QTextStream err(stderr);
    err << kProgram;
    // With an empty command the line is just the program name, a colon and the message, with no
    // extra space.
    if (!command.isEmpty())
        err << ' ' << command;
    err << ": " << message << '\n';
}

CommandLine::CommandLine(const QString& command, const QString& description)
    : m_command(command)
    , m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."))
    , m_helpAll(QStringLiteral("help-all"),
                QStringLiteral("The same help: Qt's own options come from the environment."))
    , m_version(QStringLiteral("version"), QStringLiteral("Show the program's version and exit."))
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
    // What Qt's programs answer to --help-all.
    m_helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    // Hidden from the listing but still registered, so --help-all is not refused as an unknown
    // option.
    m_parser.addOption(m_helpAll);
    m_parser.addOption(m_version);
}

QString CommandLine::helpText() const
{
    // QCommandLineParser names the executable alone; the usage line names
    // the command too.
    QString text = m_parser.helpText();
    // Without the multiline option, ^ anchors at the start of the whole text, so only the first
    // "Usage: " and the word after it are replaced. That word is the name parse puts first. The
    // pattern is static, so it is compiled once.
    static const QRegularExpression usage(QStringLiteral("^Usage: \\S+"));
    // With command "demo" the usage line becomes "Usage: zid050 demo ...".
    const QString program = QString::fromLatin1(kProgram) + (m_command.isEmpty() ? QString() : u' ' + m_command);
    text.replace(usage, QStringLiteral("Usage: ") + program);
    return text;
}

void CommandLine::addPositionalArgument(const QString& name, const QString& description, const QString& syntax)
{
    m_parser.addPositionalArgument(name, description, syntax);
    // Once this is set, parse lets positional arguments through; until then the first one is
    // refused.
    m_positionals = true;
}

int CommandLine::usageError(const QString& message) const
{
    reportError(m_command, message);
    QTextStream(stderr) << '\n' << helpText();
    return kUsage;
}

std::optional<int> CommandLine::parse(const QStringList& args, const QList<QCommandLineOption>& required)
{
    // The parser treats the first element as the program name, so kProgram is put in front. The
    // result is only kept here, because help and version are answered even when parsing failed.
    const bool parsed = m_parser.parse(QStringList{QString::fromLatin1(kProgram)} + args);
    // --help and --version win over everything else on the line.
    if (m_parser.isSet(m_help) || m_parser.isSet(m_helpAll))
        return print(m_command, helpText()) ? kOk : kFailure;
    if (m_parser.isSet(m_version))
        return print(m_command, versionText() + u'\n') ? kOk : kFailure;
    if (!parsed)
        return usageError(m_parser.errorText());
    if (!m_positionals && !m_parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unexpected argument: %1").arg(m_parser.positionalArguments().constFirst()));
    // The first missing option stops the loop and is named by its last name: an option named {"d",
    // "db"} is reported as --db.
    for (const QCommandLineOption& o : required)
        if (!m_parser.isSet(o))
            return usageError(QStringLiteral("Missing option --%1").arg(o.names().constLast()));
    return std::nullopt;
}

Output::Output()
{
    // Unbuffered: every write reaches the descriptor and reports its error.
    m_file.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_stream.setDevice(&m_file);
    // UTF-8 whatever the locale's encoding.
    m_stream.setEncoding(QStringConverter::Utf8);
}

bool Output::finish(const QString& command)
{
    m_stream.flush();
    // Both are checked: the stream records a failed write in its status, and the file keeps the
    // error string used in the message.
    if (m_stream.status() == QTextStream::Ok && m_file.error() == QFileDevice::NoError)
        return true;
    reportError(command, QStringLiteral("cannot write to standard output: %1").arg(m_file.errorString()));
    return false;
}

bool print(const QString& command, const QString& text)
{
    Output out;
    out.stream() << text;
    return out.finish(command);
}

QString connectionProblem(const QString& url)
{
    if (url.isEmpty())
        return QStringLiteral("--db needs a connection string");
    try {
        // The value is only parsed; nothing connects. An empty result means the value is usable.
        zdb::ConnectionSpec::parse(url);
    } catch (const zdb::DbError& e) {
        return e.message();
    }
    return {};
}

QString versionText()
{
    return QString::fromLatin1(kProgram) + u' ' + QCoreApplication::applicationVersion();
}

}  // namespace cli
