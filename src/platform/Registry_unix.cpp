// The settings store outside Windows: one `.reg` text file per user,
// $XDG_CONFIG_HOME/Vellmark/Kromlo.reg (~/.config when the variable is unset,
// empty or not an absolute path), whose [HKEY_CURRENT_USER\...] blocks are the
// keys below the root.
//
// Each write is a read-modify-write of the whole file under an exclusive lock
// on the folder that holds it, so two programs saving at once keep each
// other's values. The new text goes to "Kromlo.reg.tmp" (only ever written
// under the lock), is flushed to disk and renamed over the file: a crash at any
// moment leaves either the old or the new complete file. Readers take no lock.

#include "platform/RegistryBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kRootKey("HKEY_CURRENT_USER");

// A larger file is not taken for a settings file: it counts as unreadable and
// is never overwritten.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// How long a write waits for another program's write to finish, in steps.
constexpr int kLockAttempts = 500;
constexpr long kLockStepNanoseconds = 10 * 1000 * 1000; // 10 ms, so 5 s in all

QString SettingsFolder() {
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/Vellmark");
}

QString SettingsFile() {
    return SettingsFolder() + QLatin1String("/Kromlo.reg");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

enum class LoadResult { Loaded, Missing, Unreadable };

// Reads and parses the settings file. A file that is not a regular file, is
// larger than the cap, or is not a registry file is unreadable. Opens without
// blocking, so a named pipe in its place cannot hang the program.
LoadResult LoadFile(const QString& path, RegDocument& doc, QByteArray* bytesRead = nullptr) {
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
        return LoadResult::Unreadable;

    // The file may grow while it is read: read to its end, up to the cap.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > kMaxFileSize)
                return LoadResult::Unreadable;
            bytes.resize(qMin<qsizetype>(2 * length + 1, kMaxFileSize + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + length, size_t(bytes.size() - length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LoadResult::Unreadable;
        if (n == 0)
            break;
        length += n;
    }
    if (length > kMaxFileSize)
        return LoadResult::Unreadable;
    bytes.truncate(length);
    auto parsed = RegDocument::Parse(bytes);
    if (!parsed)
        return LoadResult::Unreadable;
    doc = std::move(*parsed);
    if (bytesRead)
        *bytesRead = bytes;
    return LoadResult::Loaded;
}

// An exclusive lock on the settings folder itself, which always stays in
// place, so no lock file is left beside the settings; the system drops the
// lock when its holder ends in any way, so a crashed writer never blocks the
// next one.
class WriteLock {
public:
    WriteLock() = default;
    ~WriteLock() {
        if (fd_ >= 0)
            ::close(fd_); // drops the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Waits a bounded time for the lock; false when the folder cannot be
    // opened or another writer holds it throughout.
    bool Acquire(const QString& folder) {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            const timespec step{0, kLockStepNanoseconds};
            ::nanosleep(&step, nullptr);
        }
        return false;
    }

private:
    int fd_ = -1;
};

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Replaces the file's content all at once. A file that is a symbolic link is
// written where the link points, so the link stays.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        target = info.canonicalFilePath();
        if (target.isEmpty())
            target = info.symLinkTarget();
    }
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray tempName = QFile::encodeName(target + QLatin1String(".tmp"));

    struct stat st {};
    const bool existing = ::stat(targetName.constData(), &st) == 0;
    ::unlink(tempName.constData()); // left behind by a writer that was stopped
    FileDescriptor fd(
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.get() < 0)
        return false;
    bool ok = (!existing || ::fchmod(fd.get(), st.st_mode & 07777) == 0) &&
              WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(tempName.constData(), targetName.constData()) == 0;
    if (!ok) {
        ::unlink(tempName.constData());
        return false;
    }
    // Make the rename itself lasting.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

class FileRegistryBackend final : public RegistryBackend {
public:
    bool Open(const QString& path, bool readOnly, bool create) override {
        const QString key =
            path.isEmpty() ? QString(kRootKey) : kRootKey + QLatin1Char('\\') + path;
        const QString file = SettingsFile();
        RegDocument doc;
        if (!create) {
            // Opening an existing key changes nothing on disk.
            if (LoadFile(file, doc) != LoadResult::Loaded || !doc.KeyExists(key))
                return false;
        } else {
            WriteLock lock;
            if (!QDir().mkpath(SettingsFolder()) || !lock.Acquire(SettingsFolder()) ||
                LoadFile(file, doc) == LoadResult::Unreadable)
                return false;
            if (!doc.KeyExists(key)) {
                doc.CreateKey(key);
                if (!WriteFileAtomically(file, doc.ToBytes()))
                    return false;
            }
        }
        key_ = key;
        readOnly_ = readOnly;
        return true;
    }

    void Close() override {
        key_ = kRootKey;
        readOnly_ = false;
    }

    ReadResult Read(const QString& name, RegValue& value) override {
        RegDocument doc;
        switch (LoadFile(SettingsFile(), doc)) {
        case LoadResult::Loaded:
            break;
        case LoadResult::Missing:
            return ReadResult::Missing;
        case LoadResult::Unreadable:
            return ReadResult::Failed;
        }
        const auto found = doc.Value(key_, name);
        if (!found)
            return ReadResult::Missing;
        value = *found;
        return ReadResult::Found;
    }

    bool Write(const QString& name, const RegValue& value) override {
        if (readOnly_)
            return false;
        const QString file = SettingsFile();
        WriteLock lock;
        if (!QDir().mkpath(SettingsFolder()) || !lock.Acquire(SettingsFolder()))
            return false;
        // An unreadable file is left as it is rather than replaced.
        RegDocument doc;
        QByteArray before;
        if (LoadFile(file, doc, &before) == LoadResult::Unreadable)
            return false;
        doc.SetValue(key_, name, value);
        const QByteArray after = doc.ToBytes();
        return after == before || WriteFileAtomically(file, after);
    }

private:
    QString key_ = kRootKey; // full path of the open key
    bool readOnly_ = false;  // the root key itself is writable, as on Windows
};

} // namespace

std::unique_ptr<RegistryBackend> CreateRegistryBackend() {
    return std::make_unique<FileRegistryBackend>();
}
