#include "StagingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zfs {

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A staging file whose lock is free belongs to a run that ended without committing it.
void removeLeftovers(const QDir& dir, const QString& prefix)
{
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

}  // namespace

StagingFile::StagingFile(const QString& target)
    : m_target(target)
{
    const QFileInfo info(target);
    const QDir dir = info.absoluteDir();
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".staging-");
    removeLeftovers(dir, prefix);
    // Another run may remove an unlocked name between creating and locking it: the lock must hold the name.
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto file = std::make_unique<QTemporaryFile>(dir.filePath(prefix + QStringLiteral("XXXXXX")));
        if (!file->open())
            throw StagingError(QStringLiteral("cannot write %1: %2").arg(target, file->errorString()));
        struct stat mine {
        }, named{};
        if (::flock(file->handle(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file->handle(), &mine) == 0 &&
            ::stat(QFile::encodeName(file->fileName()).constData(), &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev) {
            m_file = std::move(file);
            return;
        }
        file->setAutoRemove(false);  // the name is no longer ours
    }
    throw StagingError(QStringLiteral("cannot write %1: its staging file keeps disappearing").arg(target));
}

StagingFile::~StagingFile() = default;

QString StagingFile::fileName() const
{
    return m_file->fileName();
}

QTemporaryFile& StagingFile::file()
{
    return *m_file;
}

void StagingFile::commit()
{
    // The staging file was made private; the result keeps the mode of the file it replaces, or gets a new file's.
    const QByteArray target = QFile::encodeName(m_target);
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    if (!m_file->flush() || ::fchmod(m_file->handle(), mode) != 0 || ::fsync(m_file->handle()) != 0 ||
        std::rename(QFile::encodeName(m_file->fileName()).constData(), target.constData()) != 0)
        throw StagingError(QStringLiteral("cannot write %1: %2").arg(m_target, errnoText()));
    m_file->setAutoRemove(false);
}

}  // namespace zfs
