#pragma once
// The reports of one serve process, each rendered by a child "zid050 render"
// through the report window's own code path: at most `workers` at once, a
// bounded queue behind them, a time limit per report. A child that fails, is
// killed or runs out of time marks its report failed and frees its slot; the
// server itself never runs a report's statements.

#include "ReportStore.h"

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>

class QProcess;
class QTimer;

namespace serve {

struct WorkerSettings {
    QString program;  // the zid050 executable
    QString url;  // host database, handed to each child on its standard input
    int workers = 1;
    int queue = 64;  // reports waiting beyond the running ones
    int timeLimitSeconds = 900;
};

class WorkerPool : public QObject {
    Q_OBJECT
public:
    WorkerPool(ReportStore& store, WorkerSettings settings, QObject* parent = nullptr);
    ~WorkerPool() override;

    // This process's name in the state files it owns.
    QString owner() const { return m_owner; }
    // Accepts a report already written to the store as queued; false when the
    // queue is full (nothing is kept then).
    bool submit(const QString& id);
    // Stops a report of this process (queued or running) and removes it;
    // false when this process does not run it.
    bool cancel(const QString& id);
    int running() const { return int(m_running.size()); }
    int waiting() const { return int(m_queue.size()); }

signals:
    void finished(const QString& id);

private:
    struct Job;
    void startNext();
    void start(const QString& id);
    void readProgress(Job& job);
    void complete(const QString& id, int exitCode, bool crashed);
    void fail(Job& job, int status, const QString& message, const QString& field = {});
    void saveState(Job& job);
    void heartbeat();

    ReportStore& m_store;
    WorkerSettings m_settings;
    QString m_owner;
    std::deque<QString> m_queue;
    std::map<QString, std::unique_ptr<Job>> m_running;
    QTimer* m_heartbeat = nullptr;
};

}  // namespace serve
