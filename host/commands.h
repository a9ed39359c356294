#pragma once
#include <QStringList>

// Each command takes the arguments after its name and returns the exit status.
int cmdDemoDb(const QStringList& args);
int cmdDemo(const QStringList& args);
int cmdQuery(const QStringList& args);
int cmdQueries(const QStringList& args);
int cmdBoleto(const QStringList& args);
int cmdWindow(const QStringList& args);
int cmdRender(const QStringList& args);
int cmdScreenshots(const QStringList& args);
int cmdError(const QStringList& args);
int cmdLookup(const QStringList& args);
int cmdSoap(const QStringList& args);
int cmdServe(const QStringList& args);

// True when the program runs without a display (offscreen or minimal platform).
bool headless();
