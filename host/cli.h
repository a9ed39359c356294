#pragma once
// Command-line plumbing shared by zid050's sub-commands.
//
// A command parses the arguments after its name with its own CommandLine:
//
//     int cmdExample(const QStringList& args)
//     {
//         cli::CommandLine cl(QStringLiteral("example"), QStringLiteral("What it does."));
//         const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
//         cl.parser().addOption(db);
//         if (const auto stop = cl.parse(args, {db}))
//             return *stop;                    // --help, --version, or bad usage
//         if (bad(cl.parser().value(db)))
//             return cl.usageError(QStringLiteral("Invalid ..."));
//         cli::Output out;
//         out.stream() << ...;
//         return out.finish(QStringLiteral("example")) ? cli::kOk : cli::kFailure;
//     }
//
// Exit statuses: 0 done, 1 a database, engine or I/O error (a lost write to
// standard output included), 2 bad usage, 3 no data where a command says so.
// --help and --version go to standard output; problems to standard error.

#include <QCommandLineParser>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace cli {

inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoData = 3;

// The program's name in messages and help texts.
inline constexpr const char* kProgram = "zid050";

// Writes a problem to standard error: "zid050 COMMAND: message".
void reportError(const QString& command, const QString& message);

class CommandLine {
public:
    CommandLine(const QString& command, const QString& description);

    QCommandLineParser& parser() { return m_parser; }
    QString command() const { return m_command; }
    // Arguments without an option name; without this call they are refused.
    void addPositionalArgument(const QString& name, const QString& description, const QString& syntax = {});

    // Parses the arguments after the command's name. Answers --help (and
    // --help-all) and --version itself and reports unknown options, missing required ones and
    // stray arguments with the usage (on standard error). Returns the exit status when the
    // command must stop there, nothing when it goes on.
    std::optional<int> parse(const QStringList& args, const QList<QCommandLineOption>& required = {});

    // A bad value found after parsing: the message and the usage on standard
    // error; returns the usage status (2).
    int usageError(const QString& message) const;

    QString helpText() const;

private:
    QString m_command;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_helpAll;
    QCommandLineOption m_version;
    bool m_positionals = false;
};

// Standard output for a command's results. Writes go straight to the file
// descriptor, so that a full disk or /dev/full is seen, not left in a buffer.
class Output {
public:
    Output();
    QTextStream& stream() { return m_stream; }
    // Flushes; false, with the error on standard error, when anything written
    // was lost.
    bool finish(const QString& command);

private:
    QFile m_file;
    QTextStream m_stream;
};

// Writes text to standard output at once; false (reported) when it was lost.
bool print(const QString& command, const QString& text);

// Why a --db value cannot be a connection string (any password masked), or
// nothing when it parses. A command refuses such a value as bad usage (2)
// before it tries to connect.
QString connectionProblem(const QString& url);

// The program's version line, "zid050 1.0".
QString versionText();

}  // namespace cli
