#pragma once
// Outside tools that some tests call to read back what the module wrote
// (pdftotext, xmllint, the sqlite3 shell, python3 with openpyxl, node and npm)
// and the fonts that text measurements need. ./run installs every one of them,
// so a missing tool fails the test: a skip would let a broken output pass unseen.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testtools {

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

// That text made comparable between two runs of a report: the printing time and the database account masked,
// each line's columns as the text shows them rather than the spaces a layout guesses.
QString comparablePdfText(QString text);

}  // namespace testtools

// In a test function: fails when the tool or font the test needs is not there
// (./run installs every one of them); it never turns into a skip.
#define ZID_NEED_TOOL(present, why)                                                                                    \
    do {                                                                                                               \
        if (!(present))                                                                                                \
            QFAIL(why);                                                                                                \
    } while (0)

// In a test function: the tool must be there (as above) and must succeed on
// what the test hands it; a tool that fails on the module's output fails the
// test everywhere.
#define ZID_TOOL_SUCCEEDS(toolRun, what)                                                                               \
    do {                                                                                                               \
        ZID_NEED_TOOL((toolRun).found, what " is not installed");                                                      \
        QVERIFY2((toolRun).exitCode == 0,                                                                              \
                 qPrintable(                                                                                           \
                     QStringLiteral(what " failed (%1): %2").arg((toolRun).exitCode).arg((toolRun).err.left(2000))));  \
    } while (0)
