#pragma once
// StagingFile: an output written beside its target under a name of its own and renamed over the target once it
// is whole, so that a failed or interrupted export never leaves a half file under the target's name.
//
// The staging name is ".NAME.staging-XXXXXX" in the target's folder, locked while this object lives. A run that
// was killed leaves its staging file unlocked; the next StagingFile for the same target removes it. commit()
// replaces the name itself (a symbolic link too, never the file it points to) and gives the result the mode of
// the file it replaces, or a new file's.

#include "Error.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>

namespace zfs {

class StagingError : public zcore::Error {
public:
    explicit StagingError(const QString& message)
        : zcore::Error(zcore::ErrorKind::IO, message)
    {}
};

class StagingFile {
public:
    // Removes the leftovers of earlier runs for this target and opens a new staging file.
    explicit StagingFile(const QString& target);
    ~StagingFile();  // removes the staging file unless committed
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    QString fileName() const;
    QTemporaryFile& file();
    // Flushes, syncs and renames the staging file over the target.
    void commit();

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
};

}  // namespace zfs
