#pragma once
// Outside tools that some tests call to read back what the module wrote
// (pdftotext, xmllint, the sqlite3 shell, python3 with openpyxl, node and npm)
// and the fonts that text measurements need. ./run installs every one of them
// and runs the tests with ZID_TEST_TOOLS_REQUIRED=1: there a missing tool fails
// the test, since a skip would let a broken output pass unseen. Elsewhere (a
// bare build folder) the test is skipped with the reason.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testtools {

// True when a missing tool must fail the test (./run test).
bool required();

// A tool run to its end (two minutes at most). found is false when the
// program is not on the PATH; exitCode is -1 when it crashed or did not end.
struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
    bool ok() const { return found && exitCode == 0; }
};
ToolRun run(const QString& program, const QStringList& args);

// Whether /usr/bin/python3 can import the module.
bool hasPythonModule(const QString& module);

// The text of a PDF as pdftotext -layout reads it.
ToolRun pdfText(const QString& pdf);

} // namespace testtools

// In a test function: fails (under ./run test) or skips when the tool or font
// the test needs is not there.
#define ZID_NEED_TOOL(present, why)                                                 \
    do {                                                                            \
        if (!(present)) {                                                           \
            if (testtools::required())                                              \
                QFAIL(why);                                                         \
            QSKIP(why);                                                             \
        }                                                                           \
    } while (0)

// In a test function: the tool must be there (as above) and must succeed on
// what the test hands it; a tool that fails on the module's output fails the
// test everywhere.
#define ZID_TOOL_SUCCEEDS(toolRun, what)                                            \
    do {                                                                            \
        ZID_NEED_TOOL((toolRun).found, what " is not installed");                   \
        QVERIFY2((toolRun).exitCode == 0,                                           \
                 qPrintable(QStringLiteral(what " failed (%1): %2")                 \
                                .arg((toolRun).exitCode)                            \
                                .arg((toolRun).err.left(2000))));                   \
    } while (0)
