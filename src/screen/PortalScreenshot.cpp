#include "screen/PortalScreenshot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// How far a file's modification time may lie before the request (or after
// the answer) and still count as written for it: file systems that keep
// whole seconds (or two) round the time down, and a file server's clock may
// be a little off.
constexpr qint64 kFileTimeSlackMs = 2000;

// Where a portal backend writes the picture it answers with: the GNOME
// backend has the shell save "Screenshot.png" ("Screenshot-1.png", ...) in
// the user's Pictures folder; the wlroots backend has grim write
// "/tmp/out.png", whatever TMPDIR says. Canonical paths; a folder that does
// not exist is left out.
QStringList PortalFolders() {
    QStringList folders;
    for (const QString& folder :
         {QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
          QStringLiteral("/tmp")}) {
        const QString canonical =
            folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            folders << canonical;
    }
    return folders;
}

// Whether the file at `path` (as the answer named it) is one that the
// portal plainly wrote for this request, asked at `asked` and answered at
// `answered`: a regular file itself (no link), in a folder where portals
// write, named by a plain path, modified within the request's own time. A
// user's file that the answer happens to name is never one.
bool WrittenForRequest(const QString& path, const QDateTime& asked, const QDateTime& answered) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false; // "." or ".." in it: no portal names its file so
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile())
        return false;
    const QDateTime modified = file.lastModified().toUTC();
    if (modified < asked.addMSecs(-kFileTimeSlackMs) ||
        modified > answered.addMSecs(kFileTimeSlackMs))
        return false;
    return PortalFolders().contains(QFileInfo(file.absolutePath()).canonicalFilePath());
}

// A token of its own for each request of this process; the portal accepts
// letters, digits and underscores.
QString NextToken() {
    static int count = 0;
    return QStringLiteral("kromlo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

// The object path of the request that the portal makes for `token`: its
// requests live under the caller's unique bus name, without the leading
// colon and with every dot an underscore.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Receives the request's Response signal and ends the wait.
class ResponseListener : public QObject {
    Q_OBJECT
public:
    explicit ResponseListener(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~ResponseListener() override { Listen(QString()); }

    // Listens on the request object at `path` alone; an empty path stops.
    void Listen(const QString& path) {
        if (!path_.isEmpty())
            bus_.disconnect(kService, path_, kRequest, kResponse, this,
                            SLOT(Response(uint, QVariantMap)));
        path_ = path;
        if (!path_.isEmpty())
            bus_.connect(kService, path_, kRequest, kResponse, this,
                         SLOT(Response(uint, QVariantMap)));
    }
    const QString& Path() const { return path_; }

    QEventLoop loop;
    bool answered = false;
    uint code = 2;
    QVariantMap results;

public slots:
    void Response(uint response, const QVariantMap& answer) {
        if (answered)
            return;
        answered = true;
        code = response;
        results = answer;
        loop.quit();
    }

private:
    QDBusConnection bus_;
    QString path_;
};

// Reads the picture that the answer names, and removes its file when it is
// a picture that the portal wrote for this request.
PortalScreenshot ReadAnswer(const QVariantMap& results, const QDateTime& asked) {
    const QDateTime answered = QDateTime::currentDateTimeUtc();
    PortalScreenshot shot;
    shot.outcome = PortalOutcome::Unreadable;
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile())
        return shot;
    const QString path = uri.toLocalFile(); // with every %-escape decoded
    if (!QFileInfo(path).isFile())
        return shot; // nothing to read, and no pipe to wait on
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        return shot;
    if (WrittenForRequest(path, asked, answered))
        QFile::remove(path);
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
    picture.setDevicePixelRatio(1);
    shot.picture = std::move(picture);
    shot.outcome = PortalOutcome::Picture;
    return shot;
}

} // namespace

PortalScreenshot RequestPortalScreenshot(int maxWaitMs, const PortalWaiting& waiting) {
    PortalScreenshot shot;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return shot;

    const QString token = NextToken();
    ResponseListener listener(bus);
    // Listening before asking: the answer may come before the call's reply.
    listener.Listen(RequestPath(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kScreenshot,
                                                       QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    call << QString() << options; // no parent window: the program's windows are hidden
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    QDBusPendingCallWatcher reply(bus.asyncCall(call, maxWaitMs));
    QDBusError failure;
    QObject::connect(&reply, &QDBusPendingCallWatcher::finished, &listener, [&] {
        const QDBusPendingReply<QDBusObjectPath> handle = reply;
        if (handle.isError()) {
            failure = handle.error();
            listener.loop.quit();
            return;
        }
        // Portals before version 0.9 name the request object their own way.
        const QString path = handle.value().path();
        if (!listener.answered && path != listener.Path())
            listener.Listen(path);
    });
    const QDeadlineTimer deadline(maxWaitMs);
    QTimer::singleShot(maxWaitMs, &listener.loop, &QEventLoop::quit);
    bool gaveUp = false;
    if (waiting.show && waiting.afterMs < maxWaitMs) {
        QTimer soon;
        soon.setSingleShot(true);
        QObject::connect(&soon, &QTimer::timeout, &listener.loop, &QEventLoop::quit);
        soon.start(waiting.afterMs);
        listener.loop.exec(QEventLoop::ExcludeUserInputEvents);
        soon.stop();
        if (!listener.answered && !failure.isValid() && !deadline.hasExpired()) {
            QDialog* window = waiting.show();
            QObject::connect(window, &QDialog::rejected, &listener.loop, [&] {
                gaveUp = true;
                listener.loop.quit();
            });
            listener.loop.exec();
            QObject::disconnect(window, &QDialog::rejected, &listener.loop, nullptr);
        }
    } else {
        listener.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (listener.answered) {
        if (listener.code == 0)
            return ReadAnswer(listener.results, asked);
        shot.outcome = listener.code == 1 ? PortalOutcome::Cancelled : PortalOutcome::Ended;
        return shot;
    }
    // A call that got no reply in time is a portal that does not answer;
    // any other failure means there is none, or it will not serve us.
    if (failure.isValid() && failure.type() != QDBusError::NoReply &&
        failure.type() != QDBusError::Timeout)
        return shot;
    // Nobody waits for this request any more; the portal may drop it.
    bus.call(QDBusMessage::createMethodCall(kService, listener.Path(), kRequest,
                                            QStringLiteral("Close")),
             QDBus::NoBlock);
    shot.outcome = gaveUp ? PortalOutcome::GaveUp : PortalOutcome::NoAnswer;
    return shot;
}

#include "PortalScreenshot.moc"
