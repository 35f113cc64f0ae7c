// The conversation with the desktop portal's screenshot service, against a
// stand-in for the portal on a private session bus. The stand-in lives in
// this process on a connection of its own, so it answers only while the
// program keeps the event loop running during its wait, as it must.

#include "screen/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");

// How the stand-in answers a request.
enum class Answer {
    Picture,        // 0 with a picture it has just written
    PictureEarly,   // the same, its signal sent before the call's reply
    OwnRequestPath, // the same on a request object of another name (old portals)
    OldFile,        // 0 with a picture that was there before the request
    FutureFile,     // 0 with a picture dated an hour ahead, there before the request
    Elsewhere,      // 0 with a picture it has just written outside the pictures folder
    Link,           // 0 with a link in the pictures folder to such a picture
    DotDot,         // 0 naming such a picture by a path through "Pictures/.."
    EncodedDotDot,  // the same with the dots %-encoded in the URI
    Cancelled,      // 1
    Ended,          // 2
    MissingFile,    // 0 naming a file that does not exist
    NotAPicture,    // 0 with a file it has just written that is no picture
    NotAFile,       // 0 with a URI that names no local file
    Silent,         // never answers
    Refuses,        // the call fails with an error
};

// A small picture whose every pixel differs from its neighbours.
QImage TestPicture() {
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 37, y * 51, (x ^ y) * 29));
    return picture;
}

// The portal's Screenshot method and its request objects, as the stand-in
// serves them. It writes its pictures into `folder`, the user's Pictures
// folder as the tests set it; "elsewhere" beside it stands for any other
// folder of the user's.
class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, QString folder, QString elsewhere)
        : bus_(std::move(bus)), folder_(std::move(folder)), elsewhere_(std::move(elsewhere)) {}

    Answer answer = Answer::Picture;
    // What the stand-in saw.
    int calls = 0;
    QList<QVariant> arguments; // of the last Screenshot call
    QString caller;            // its sender's unique name
    QStringList closed;        // request objects closed by the caller
    QString file;              // the file it named in its answer, as a plain path

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request") &&
            message.member() == QLatin1String("Close")) {
            closed << message.path();
            bus_.send(message.createReply());
            return true;
        }
        if (message.path() != kObject ||
            message.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            message.member() != QLatin1String("Screenshot"))
            return false;
        ++calls;
        arguments = message.arguments();
        caller = message.service();
        if (answer == Answer::Refuses) {
            bus_.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                         QStringLiteral("not for you")));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(1));
        QString sender = caller.mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString handle = kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                         options.value(QStringLiteral("handle_token")).toString();
        if (answer == Answer::OwnRequestPath)
            handle = kObject + QStringLiteral("/request/") + sender + QStringLiteral("/r42");
        const QDBusMessage reply =
            message.createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        if (answer == Answer::PictureEarly) {
            Respond(handle);
            bus_.send(reply);
        } else {
            bus_.send(reply);
            if (answer != Answer::Silent)
                QTimer::singleShot(20, [this, handle] { Respond(handle); });
        }
        return true;
    }

private:
    void Respond(const QString& handle) {
        uint code = 0;
        QString uri;
        file = folder_ + QStringLiteral("/out.png");
        switch (answer) {
        case Answer::Cancelled:
            code = 1;
            break;
        case Answer::Ended:
            code = 2;
            break;
        case Answer::MissingFile:
            file = folder_ + QStringLiteral("/nothing.png");
            break;
        case Answer::NotAPicture: {
            QFile f(file);
            if (f.open(QIODevice::WriteOnly))
                f.write("not a picture");
            break;
        }
        case Answer::NotAFile:
            uri = QStringLiteral("https://example.com/out.png");
            break;
        case Answer::OldFile: // written by the test before the request
        case Answer::FutureFile:
            break;
        case Answer::Elsewhere:
            file = elsewhere_ + QStringLiteral("/out.png");
            TestPicture().save(file, "PNG");
            break;
        case Answer::Link:
            TestPicture().save(elsewhere_ + QStringLiteral("/out.png"), "PNG");
            QFile::link(elsewhere_ + QStringLiteral("/out.png"), file);
            break;
        case Answer::DotDot:
        case Answer::EncodedDotDot: {
            const QString name = QFileInfo(elsewhere_).fileName() + QStringLiteral("/out.png");
            file = elsewhere_ + QStringLiteral("/out.png");
            TestPicture().save(file, "PNG");
            uri = QUrl::fromLocalFile(folder_).toString() + QStringLiteral("/../") + name;
            if (answer == Answer::EncodedDotDot)
                uri.replace(QStringLiteral("/../"), QStringLiteral("/%2e%2E/"));
            break;
        }
        default:
            TestPicture().save(file, "PNG");
        }
        if (uri.isEmpty())
            uri = QUrl::fromLocalFile(file).toString();
        QVariantMap results;
        if (code == 0)
            results.insert(QStringLiteral("uri"), uri);
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            caller, handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        signal << code << results;
        bus_.send(signal);
    }

    QDBusConnection bus_;
    QString folder_;
    QString elsewhere_;
};

} // namespace

class TestPortalScreenshot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void answers_data();
    void answers();
    void noPortal();
    void waiting_data();
    void waiting();

private:
    QString pictures() const { return dir_.filePath(QStringLiteral("Pictures")); }
    QString elsewhere() const { return dir_.filePath(QStringLiteral("Documents")); }

    QTemporaryDir dir_;
    QProcess daemon_;
    std::unique_ptr<FakePortal> portal_;
};

// A bus of the tests' own, from a configuration that starts no services, so
// nothing installed on the machine can answer in the stand-in's place; made
// the program's session bus before anything has used one.
void TestPortalScreenshot::initTestCase() {
    QVERIFY(dir_.isValid());
    // The user's Pictures folder, as the desktop's user-dirs.dirs names it.
    QVERIFY(QDir().mkpath(pictures()) && QDir().mkpath(elsewhere()));
    const QString configHome = dir_.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(configHome));
    QFile dirs(configHome + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures()) + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures());

    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(dir_.path()) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                   QStringLiteral("--nofork")});
    QVERIFY2(daemon_.waitForStarted(), "dbus-daemon is missing (Debian package dbus-daemon)");
    QVERIFY(daemon_.waitForReadyRead(10000));
    const QByteArray address = daemon_.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    QDBusConnection fake =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
    QVERIFY(fake.isConnected());
    // The program speaks on this bus, not on some other one.
    QVERIFY(fake.interface()->isServiceRegistered(QDBusConnection::sessionBus().baseService()));
    portal_ = std::make_unique<FakePortal>(fake, pictures(), elsewhere());
    QVERIFY(fake.registerVirtualObject(kObject, portal_.get(), QDBusConnection::SubPath));
}

void TestPortalScreenshot::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    daemon_.kill();
    daemon_.waitForFinished();
}

void TestPortalScreenshot::init() {
    QDBusConnection fake(QStringLiteral("portal"));
    fake.unregisterService(kService); // noPortal leaves it so
    QVERIFY(fake.registerService(kService));
    portal_->calls = 0;
    portal_->closed.clear();
    for (const QString& folder : {pictures(), elsewhere()}) {
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
    }
}

void TestPortalScreenshot::answers_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<PortalOutcome>("outcome");
    QTest::addColumn<bool>("fileLeft"); // whether the answer's file is still there after

    QTest::newRow("picture") << Answer::Picture << 10000 << PortalOutcome::Picture << false;
    QTest::newRow("answer before the call's reply")
        << Answer::PictureEarly << 10000 << PortalOutcome::Picture << false;
    QTest::newRow("request object of the portal's own name")
        << Answer::OwnRequestPath << 10000 << PortalOutcome::Picture << false;
    QTest::newRow("a file from before the request")
        << Answer::OldFile << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("a file dated in the future")
        << Answer::FutureFile << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("a user's file saved during the wait, outside the pictures folder")
        << Answer::Elsewhere << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("a link in the pictures folder")
        << Answer::Link << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("a path through ..") << Answer::DotDot << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("a path through %2e%2E")
        << Answer::EncodedDotDot << 10000 << PortalOutcome::Picture << true;
    QTest::newRow("cancelled (1)")
        << Answer::Cancelled << 10000 << PortalOutcome::Cancelled << false;
    QTest::newRow("ended (2)") << Answer::Ended << 10000 << PortalOutcome::Ended << false;
    QTest::newRow("missing file") << Answer::MissingFile << 10000 << PortalOutcome::Unreadable
                                  << false;
    QTest::newRow("file that is no picture")
        << Answer::NotAPicture << 10000 << PortalOutcome::Unreadable << true;
    QTest::newRow("URI of no local file")
        << Answer::NotAFile << 10000 << PortalOutcome::Unreadable << false;
    QTest::newRow("no answer") << Answer::Silent << 300 << PortalOutcome::NoAnswer << false;
    QTest::newRow("call refused") << Answer::Refuses << 10000 << PortalOutcome::NoPortal << false;
}

// One request per capture, asked without a dialog under a token of its own,
// answered as the portal says; the picture as written, and the file that the
// portal wrote for the request gone, but no other file.
void TestPortalScreenshot::answers() {
    QFETCH(Answer, answer);
    QFETCH(int, waitMs);
    QFETCH(PortalOutcome, outcome);
    QFETCH(bool, fileLeft);
    portal_->answer = answer;
    if (answer == Answer::OldFile || answer == Answer::FutureFile) {
        const QString path = pictures() + QStringLiteral("/out.png");
        QVERIFY(TestPicture().save(path, "PNG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addSecs(answer == Answer::OldFile ? -60 : 3600),
            QFileDevice::FileModificationTime));
    }

    const PortalScreenshot shot = RequestPortalScreenshot(waitMs);

    QCOMPARE(shot.outcome, outcome);
    QCOMPARE(portal_->calls, 1);
    QCOMPARE(portal_->arguments.size(), 2);
    QCOMPARE(portal_->arguments[0].toString(), QString()); // no parent window
    const QVariantMap options = qdbus_cast<QVariantMap>(portal_->arguments[1]);
    QCOMPARE(options.value(QStringLiteral("interactive")), QVariant(false));
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(token).hasMatch(),
             qPrintable(token));
    if (outcome == PortalOutcome::Picture) {
        QCOMPARE(shot.picture.format(), QImage::Format_RGB32);
        QCOMPARE(shot.picture, TestPicture());
    } else {
        QVERIFY(shot.picture.isNull());
    }
    if (!portal_->file.isEmpty())
        QCOMPARE(QFile::exists(portal_->file), fileLeft);
    if (answer == Answer::Link) {
        QVERIFY(QFileInfo(portal_->file).isSymLink());
        QCOMPARE(QFileInfo(portal_->file).symLinkTarget(),
                 elsewhere() + QStringLiteral("/out.png"));
    }
    portal_->file.clear();

    // The next request has a token of its own.
    portal_->answer = Answer::Cancelled;
    QCOMPARE(RequestPortalScreenshot(10000).outcome, PortalOutcome::Cancelled);
    QVERIFY(qdbus_cast<QVariantMap>(portal_->arguments[1]).value(QStringLiteral("handle_token")) !=
            token);
    // A request that nobody waits for any more was closed (the stand-in
    // has seen that by the time it answered the next one).
    QCOMPARE(portal_->closed.size(), answer == Answer::Silent ? 1 : 0);
}

// A session bus without a portal: the call fails, and no answer is waited for.
void TestPortalScreenshot::noPortal() {
    QVERIFY(QDBusConnection(QStringLiteral("portal")).unregisterService(kService));
    const PortalScreenshot shot = RequestPortalScreenshot(10000);
    QCOMPARE(shot.outcome, PortalOutcome::NoPortal);
    QVERIFY(shot.picture.isNull());
    QCOMPARE(portal_->calls, 0);
}

void TestPortalScreenshot::waiting_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("shown"); // the waiting window
    QTest::addColumn<PortalOutcome>("outcome");
    QTest::newRow("answered at once: nothing shown")
        << Answer::Picture << false << PortalOutcome::Picture;
    QTest::newRow("no answer: the window shows, and Esc gives up")
        << Answer::Silent << true << PortalOutcome::GaveUp;
}

// A slow answer: the waiting window shows after its time, and rejecting it
// (as Esc does) gives the request up, which the portal is told; an answer in
// time shows nothing.
void TestPortalScreenshot::waiting() {
    QFETCH(Answer, answer);
    QFETCH(bool, shown);
    QFETCH(PortalOutcome, outcome);
    portal_->answer = answer;
    QDialog window;
    int shows = 0;
    const PortalScreenshot shot =
        RequestPortalScreenshot(10000, {200, [&] {
                                            ++shows;
                                            window.show();
                                            QTimer::singleShot(50, &window, &QDialog::reject);
                                            return &window;
                                        }});
    QCOMPARE(shot.outcome, outcome);
    QCOMPARE(shows, shown ? 1 : 0);
    QTRY_COMPARE(portal_->closed.size(), shown ? 1 : 0); // told without waiting for a reply
}

QTEST_MAIN(TestPortalScreenshot)
#include "tst_portalscreenshot.moc"
