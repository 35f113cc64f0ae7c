// The settings store outside Windows: one `.reg` text file per user,
// $XDG_CONFIG_HOME/Vellmark/Kromlo.reg (~/.config when the variable is unset,
// empty or not an absolute path), whose [HKEY_CURRENT_USER\...] blocks are the
// keys below the root.
//
// Each change is a read-modify-write of the whole file under an exclusive lock
// on the folder that holds it, so two programs saving at once keep each
// other's values; an update makes all its writes one such change, so another
// program sees all of them or none. An update holds the lock from its start,
// so what it reads is what the file holds when its writes are stored. The new text goes to
// "Kromlo.reg.tmp" (only ever written under the lock), is flushed to disk and renamed over the
// file: a crash at any moment leaves either the old or the new complete file.
// Readers take no lock: the file is only ever replaced whole, so one read of
// it is a consistent picture. An opened key reads the file once and answers
// every read from that picture until it writes, or until another program
// replaces the file (a new inode, size or change time), which is read again.
//
// A change that leaves the file's bytes as they are writes nothing: no
// temporary file, no flush, no rename. It still fails where writing would
// fail (a read-only file, a folder that cannot take the temporary file), so
// what is reported does not depend on whether anything changed.
//
// A file the user made read-only is never replaced: writing fails. A file that
// is not a registry file (or is too large for one) is kept aside under a name
// that says so, "Kromlo.reg.unreadable" (".2", ".3", ... when that is taken),
// and a new file is written, so the settings are saved again from then on.
// That holds on file systems without hard links or file modes too (FAT, many
// FUSE file systems): the kept bytes are then copied, and the new file gets
// the file system's own mode.
//
// No file in its place (a folder, a named pipe, a link that points round in a
// loop) can only be the user's doing: the program creates none of them, and
// never opens one in a way that could wait. Such a settings file is neither
// read nor written, and nothing is reported, as for a registry key that
// cannot be opened.

#include "registry/RegistryBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QLatin1String kRootKey("HKEY_CURRENT_USER");

// A larger file is not taken for a settings file: it counts as unreadable and
// is kept aside before a new one is written.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// How many kept files of one name may pile up before a save gives up.
constexpr int kMaxKeptFiles = 1000;

// How long a write waits for another program's write to finish, in steps.
constexpr int kLockAttempts = 500;
constexpr long kLockStepNanoseconds = 10 * 1000 * 1000; // 10 ms, so 5 s in all

FileCallHook& CallHook() {
    static FileCallHook hook;
    return hook;
}

// The file system calls that some file systems lack, through the tests' hook.
int Link(const char* from, const char* to) {
    if (CallHook()) {
        if (const int error = CallHook()("link")) {
            errno = error;
            return -1;
        }
    }
    return ::link(from, to);
}

int ChangeMode(int fd, mode_t mode) {
    if (CallHook()) {
        if (const int error = CallHook()("fchmod")) {
            errno = error;
            return -1;
        }
    }
    return ::fchmod(fd, mode);
}

// The errors of a call that the file system does not offer at all, as
// opposed to one that failed: FAT has neither hard links nor modes, and FUSE
// file systems that leave a call out answer ENOSYS.
bool Unsupported(int error) {
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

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

// What tells one version of the settings file from another without reading
// it: a replaced file is a new inode, and a file changed in place has a new
// size or change time. No file at all has an empty stamp.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat* st = nullptr) {
        if (!st)
            return;
        exists = true;
        device = st->st_dev;
        inode = st->st_ino;
        size = st->st_size;
        modified = st->st_mtim;
        changed = st->st_ctim;
    }
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? FileStamp(&st) : FileStamp();
}

enum class LoadResult {
    Loaded,
    Missing,
    Damaged,    // a regular file, but not a registry file or larger than one can be
    Unreadable, // no regular file, or it cannot be read
};

// Reads and parses the settings file; `read`, when given, gets the bytes
// read, and `stamp` the stamp of the file they were read from. Opens without
// blocking, so a named pipe in its place cannot hang the program.
LoadResult LoadFile(const QString& path, RegDocument& doc, QByteArray* read = nullptr,
                    FileStamp* stamp = nullptr) {
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return LoadResult::Unreadable;
    if (stamp)
        *stamp = FileStamp(&st);
    if (st.st_size > kMaxFileSize)
        return LoadResult::Damaged;

    // The file may grow while it is read: read to its end, up to the cap.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > kMaxFileSize)
                return LoadResult::Damaged;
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
        return LoadResult::Damaged;
    bytes.truncate(length);
    auto parsed = RegDocument::Parse(bytes);
    if (!parsed)
        return LoadResult::Damaged;
    doc = std::move(*parsed);
    if (read)
        *read = std::move(bytes);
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

// Where the settings file's content goes: the file itself, or for a symbolic
// link the file it points to, so the link stays.
QString WriteTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target; // a link to no file yet
}

// A file that has no write permission left (the user made it read-only), or
// that this user may not write, is not ours to replace, though its folder
// would let a rename do it.
bool MayReplace(const QByteArray& target) {
    struct stat st {};
    if (::stat(target.constData(), &st) != 0)
        return errno == ENOENT;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(target.constData(), W_OK) == 0;
}

// Whether a write of `target` could make its temporary file and rename it:
// the check that stands in for that write when the content has not changed,
// taking the same first step (a temporary file left by a writer that was
// stopped is removed).
bool CouldWriteBeside(const QString& target) {
    const QByteArray tempName = QFile::encodeName(target + QLatin1String(".tmp"));
    ::unlink(tempName.constData());
    struct stat st {};
    if (::lstat(tempName.constData(), &st) == 0 || errno != ENOENT)
        return false; // its place is taken by what cannot be removed
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// Makes `to`, a name no file holds, a complete copy of the regular file
// `from`, on disk before it returns. 0, EEXIST when `to` is taken (nothing is
// written then), or another error (nothing is left behind).
int CopyToNewFile(const QByteArray& from, const QByteArray& to) {
    const FileDescriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    // Readable by its owner alone, as a file may hold what others should not see.
    FileDescriptor out(
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (out.get() < 0)
        return errno;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(out.get(), QByteArray::fromRawData(buffer.constData(), n))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out.get()) == 0;
    ok = out.Close() && ok;
    if (ok)
        return 0;
    ::unlink(to.constData());
    return EIO;
}

// Keeps a file that cannot be read beside it, under a name that no file
// holds yet: "<name>.unreadable", then "<name>.unreadable.2" and so on. A
// second name for the same file, so it is never copied or changed, and stays
// when the new content is renamed over its first name; where the file system
// has no hard links, a copy made under that name, never over another file.
// Returns that name, or "" when none could be made.
QByteArray KeepAside(const QString& target) {
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray base = targetName + ".unreadable";
    bool links = true;
    for (int n = 1; n <= kMaxKeptFiles; ++n) {
        const QByteArray name = n == 1 ? base : base + '.' + QByteArray::number(n);
        if (links) {
            if (Link(targetName.constData(), name.constData()) == 0)
                return name;
            if (errno == EEXIST)
                continue;
            if (!Unsupported(errno))
                break;
            links = false;
        }
        const int error = CopyToNewFile(targetName, name);
        if (error == 0) {
            // The new name lasting before the file it copies is replaced.
            const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
            const FileDescriptor dir(
                ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir.get() >= 0)
                ::fsync(dir.get());
            return name;
        }
        if (error != EEXIST)
            break;
    }
    return QByteArray();
}

// Replaces the content of `target` (no symbolic link) all at once.
bool WriteFileAtomically(const QString& target, const QByteArray& bytes) {
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray tempName = QFile::encodeName(target + QLatin1String(".tmp"));

    struct stat st {};
    const bool existing = ::stat(targetName.constData(), &st) == 0;
    ::unlink(tempName.constData()); // left behind by a writer that was stopped
    FileDescriptor fd(
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.get() < 0)
        return false;
    // The old file's mode is kept where the file system has modes; where it
    // has none, the new file simply gets the file system's.
    bool ok = !existing || ChangeMode(fd.get(), st.st_mode & 07777) == 0 || Unsupported(errno);
    ok = ok && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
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

// Takes the write lock on the settings folder, making the folder first when
// needed; false when either cannot be done.
bool LockSettingsFolder(WriteLock& lock) {
    const QString folder = SettingsFolder();
    return QDir().mkpath(folder) && lock.Acquire(folder);
}

// One change of the settings file: read it, change it, replace it, all under
// the write lock (taken here unless `held` says the caller holds it). False,
// with the file left as it was, when any step fails. A change that leaves the
// bytes as they were writes nothing. `written` gets the document as the file
// now holds it.
bool ChangeFile(const std::function<void(RegDocument&)>& change, bool held,
                RegDocument* written = nullptr) {
    WriteLock lock;
    if (!held && !LockSettingsFolder(lock))
        return false;
    const QString target = WriteTarget(SettingsFile());
    if (!MayReplace(QFile::encodeName(target)))
        return false;
    RegDocument doc;
    QByteArray read;
    QByteArray kept;
    const LoadResult loaded = LoadFile(target, doc, &read);
    switch (loaded) {
    case LoadResult::Loaded:
    case LoadResult::Missing:
        break;
    case LoadResult::Damaged:
        kept = KeepAside(target);
        if (kept.isEmpty())
            return false;
        break; // a new file in its place
    case LoadResult::Unreadable:
        return false; // no file that may be kept aside: a folder, a pipe
    }
    change(doc);
    const QByteArray bytes = doc.ToBytes();
    bool ok = false;
    if (loaded == LoadResult::Loaded && bytes == read)
        ok = CouldWriteBeside(target); // nothing to write
    else
        ok = WriteFileAtomically(target, bytes);
    if (ok) {
        if (written)
            *written = std::move(doc);
        return true;
    }
    // The file still has its own name: one name is enough.
    if (!kept.isEmpty())
        ::unlink(kept.constData());
    return false;
}

class FileRegistryBackend final : public RegistryBackend {
public:
    bool Open(const QString& path, bool readOnly, bool create) override {
        const QString key =
            path.isEmpty() ? QString(kRootKey) : kRootKey + QLatin1Char('\\') + path;
        Snapshot snapshot = Load();
        if (snapshot.loaded != LoadResult::Loaded || !snapshot.doc.KeyExists(key)) {
            // Creating the key is the only change an open makes on disk; a
            // damaged file is kept aside by it.
            if (!create || snapshot.loaded == LoadResult::Unreadable ||
                !ChangeFile([&key](RegDocument& d) { d.CreateKey(key); }, updateLock_ != nullptr,
                            &snapshot.doc))
                return false;
            snapshot.loaded = LoadResult::Loaded;
            snapshot.stamp = StampOf(SettingsFile());
        }
        key_ = key;
        readOnly_ = readOnly;
        snapshot_ = std::move(snapshot);
        return true;
    }

    void Close() override {
        key_ = kRootKey;
        readOnly_ = false;
        snapshot_.reset();
    }

    ReadResult Read(const QString& name, RegValue& value) override {
        for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
            if (RegText::SameName(held->key, key_) && RegText::SameName(held->name, name)) {
                value = held->value;
                return ReadResult::Found;
            }
        }
        // The file as read, unless another program replaced it since.
        if (!snapshot_ || !(snapshot_->stamp == StampOf(SettingsFile())))
            snapshot_ = Load();
        switch (snapshot_->loaded) {
        case LoadResult::Loaded:
            break;
        case LoadResult::Missing:
            return ReadResult::Missing;
        case LoadResult::Damaged:
        case LoadResult::Unreadable:
            return ReadResult::Failed;
        }
        const auto found = snapshot_->doc.Value(key_, name);
        if (!found)
            return ReadResult::Missing;
        value = *found;
        return ReadResult::Found;
    }

    bool Write(const QString& name, const RegValue& value) override {
        if (readOnly_)
            return false;
        if (updating_) {
            held_.push_back({key_, name, value});
            return true;
        }
        const QString key = key_;
        RegDocument written;
        const bool ok =
            ChangeFile([&](RegDocument& d) { d.SetValue(key, name, value); }, false, &written);
        return Changed(ok, std::move(written));
    }

    void BeginUpdate() override {
        updating_ = true;
        // Held until the update is stored, so no other program's change
        // falls between what the update reads and what it writes. When the
        // lock cannot be had now, the store tries again for it.
        updateLock_ = std::make_unique<WriteLock>();
        if (!LockSettingsFolder(*updateLock_))
            updateLock_.reset();
    }

    bool EndUpdate() override {
        updating_ = false;
        const std::unique_ptr<WriteLock> lock = std::move(updateLock_);
        const std::vector<HeldWrite> held = std::move(held_);
        held_.clear();
        if (held.empty())
            return true;
        RegDocument written;
        const bool ok = ChangeFile(
            [&held](RegDocument& d) {
                for (const HeldWrite& w : held)
                    d.SetValue(w.key, w.name, w.value);
            },
            lock != nullptr, &written);
        return Changed(ok, std::move(written));
    }

private:
    // The settings file as read once: what reads answer from.
    struct Snapshot {
        LoadResult loaded = LoadResult::Missing;
        RegDocument doc;
        FileStamp stamp; // of the file read
    };

    static Snapshot Load() {
        Snapshot snapshot;
        snapshot.loaded = LoadFile(SettingsFile(), snapshot.doc, nullptr, &snapshot.stamp);
        return snapshot;
    }

    // After a change: reads answer from what was written, or, when the change
    // failed, from the file as it is read next.
    bool Changed(bool ok, RegDocument written) {
        if (ok)
            snapshot_ = Snapshot{LoadResult::Loaded, std::move(written), StampOf(SettingsFile())};
        else
            snapshot_.reset();
        return ok;
    }

    struct HeldWrite {
        QString key; // full path
        QString name;
        RegValue value;
    };

    QString key_ = kRootKey; // full path of the open key
    bool readOnly_ = false;  // the root key itself is writable, as on Windows
    bool updating_ = false;
    std::vector<HeldWrite> held_;           // in the order written
    std::unique_ptr<WriteLock> updateLock_; // during an update, when it could be had
    std::optional<Snapshot> snapshot_;      // the file as read for the open key
};

} // namespace

std::unique_ptr<RegistryBackend> CreateRegistryBackend() {
    return std::make_unique<FileRegistryBackend>();
}

FileCallHook SetFileCallHookForTesting(FileCallHook hook) {
    return std::exchange(CallHook(), std::move(hook));
}
