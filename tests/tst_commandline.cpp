/*
 * Table-driven slots check the command line at two levels. In-process, argument lists go through
 * ParseCommandLine and colors through PickedColorText, and the results are compared field by
 * field. Then the built program is run as a child process in a controlled environment, and its
 * exit code and both output streams are checked. Expected output is written as regular expressions
 * that must match from end to end, so an empty pattern means no output. A last slot swaps Qt's
 * message handler to watch when DisplayStartGuard lets messages through.
 */
#include "color/ColorUtils.h"
#include "platform/CommandLine.h"
#include "platform/DisplayCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The command line as read, and the built program as a user starts it where
// no display is needed or none is there. The picks themselves need a display:
// the end-to-end tests run them.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name plus _data, and runs the slot once for
    // each row that the latter adds.
    void parse_data();
    void parse();
    void pickedColorText_data();
    void pickedColorText();
    void program_data();
    void program();
    void startMessagesComeAfterTheStart();
};

using Action = CommandLineRequest::Action;
// Lets PickFormat travel in a QVariant, which the addColumn and QFETCH calls below need. Action is
// passed as an int instead and needs no such declaration.
Q_DECLARE_METATYPE(PickFormat)

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program's path
    QTest::addColumn<int>("action");
    QTest::addColumn<PickFormat>("format");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("toStderr");
    QTest::addColumn<QString>("text"); // a pattern the whole output must match

    // Spliced into patterns, so the square brackets are escaped; unescaped they would be a
    // character class.
    const QString usage = QStringLiteral("Usage: kromlo \\[options\\]\n");
    // Builds the whole expected error output: the message line, then the usage. The line becomes
    // part of a pattern too, so a caller escapes special characters in it, as the "unknown format"
    // row does with its parentheses.
    auto error = [&usage](const QString& line) {
        return QStringLiteral("kromlo: ") + line + QStringLiteral("\n") + usage;
    };
    QTest::newRow("nothing") << QStringList() << int(Action::Start) << PickFormat::Html << 0
                             << false << QString();
    // Without --format a pick gives Html, the same result as the row that asks for html by name.
    QTest::newRow("--pick") << QStringList{"--pick"} << int(Action::Pick) << PickFormat::Html << 0
                            << false << QString();
    QTest::newRow("--pick --format hex")
        << QStringList{"--pick", "--format", "hex"} << int(Action::Pick) << PickFormat::Hex << 0
        << false << QString();
    QTest::newRow("--format=rgb --pick")
        << QStringList{"--format=rgb", "--pick"} << int(Action::Pick) << PickFormat::Rgb << 0
        << false << QString();
    QTest::newRow("--pick --format html")
        << QStringList{"--pick", "--format", "html"} << int(Action::Pick) << PickFormat::Html << 0
        << false << QString();
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << int(Action::Start)
                                    << PickFormat::Html << 0 << false << QString();
    QTest::newRow("--help") << QStringList{"--help"} << int(Action::Print) << PickFormat::Html << 0
                            << false
                            << usage + "Color converter.*\n\nOptions:\n"
                                       "  -h, --help .*--version .*--pick .*--format <form> .*";
    // The help request comes second here and still decides the action: nothing is picked, and the
    // exit code stays 0.
    QTest::newRow("-h wins over --pick") << QStringList{"--pick", "-h"} << int(Action::Print)
                                         << PickFormat::Html << 0 << false << usage + ".*";
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::Print) << PickFormat::Html
                               << 0 << false << "Kromlo v1\\.03\n";
    QTest::newRow("unknown option")
        << QStringList{"--pik"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("unknown option '--pik'");
    QTest::newRow("unknown short option")
        << QStringList{"--pick", "-x"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("unknown option '-x'");
    // The message names the option only up to the equals sign; the value "red" is not repeated.
    QTest::newRow("unknown option with a value")
        << QStringList{"--colour=red"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("unknown option '--colour'");
    QTest::newRow("stray argument")
        << QStringList{"#12ab34"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("unexpected argument '#12ab34'");
    // Everything after a bare "--" is a plain argument, so even --pick is refused there as a stray
    // one.
    QTest::newRow("after --") << QStringList{"--", "--pick"} << int(Action::Print)
                              << PickFormat::Html << 2 << true
                              << error("unexpected argument '--pick'");
    // Format names are case-sensitive: "html" is accepted above, "HTML" is an error.
    QTest::newRow("unknown format")
        << QStringList{"--pick", "--format", "HTML"} << int(Action::Print) << PickFormat::Html << 2
        << true << error("unknown format 'HTML' \\(hex, html or rgb\\)");
    QTest::newRow("format without its value")
        << QStringList{"--pick", "--format"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("missing value after '--format'");
    QTest::newRow("format without --pick")
        << QStringList{"--format", "hex"} << int(Action::Print) << PickFormat::Html << 2 << true
        << error("--format needs --pick");
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(PickFormat, format);
    QFETCH(int, exitCode);
    QFETCH(bool, toStderr);
    QFETCH(QString, text);
    // The parser expects the program's path as the first element, as in argv, so one is put in
    // front of the row's arguments.
    const CommandLineRequest request =
        ParseCommandLine(QStringList{QStringLiteral("/opt/bin/kromlo")} + arguments);
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.format, format);
    QCOMPARE(request.exitCode, exitCode);
    QCOMPARE(request.toStderr, toStderr);
    // Qt's -platform is kept for the display check.
    const qsizetype platformAt = arguments.indexOf(QStringLiteral("-platform"));
    // A row that uses -platform must give a value after it, since at() must not be asked for an
    // index past the end. For {"-platform", "offscreen"} the index is 0 and the expected platform
    // is "offscreen".
    QCOMPARE(request.platform, platformAt < 0 ? QString() : arguments.at(platformAt + 1));
    // Anchoring makes the pattern cover the whole text, and the option lets ".*" run across line
    // breaks, which the help rows rely on.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(text),
                                     QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(pattern.match(request.text).hasMatch(), qPrintable(request.text));
}

void TestCommandLine::pickedColorText_data() {
    QTest::addColumn<TColor>("color");
    QTest::addColumn<PickFormat>("format");
    QTest::addColumn<QString>("text");
    // In hexadecimal 18, 171, 52 are 12, AB, 34. The hex form is upper case without a "#", the
    // html form lower case with one.
    const TColor c = RgbColor(18, 171, 52);
    QTest::newRow("hex") << c << PickFormat::Hex << "12AB34";
    QTest::newRow("html") << c << PickFormat::Html << "#12ab34";
    QTest::newRow("rgb") << c << PickFormat::Rgb << "rgb(18, 171, 52)";
    QTest::newRow("rgb, ends") << RgbColor(0, 255, 7) << PickFormat::Rgb << "rgb(0, 255, 7)";
    // Red is the lowest byte of a TColor: 0x7F0000FF has FF there, zero green and blue, and 7F on
    // top, which must not show in the text.
    QTest::newRow("top byte ignored") << TColor(0x7F0000FF) << PickFormat::Html << "#ff0000";
}

void TestCommandLine::pickedColorText() {
    QFETCH(TColor, color);
    QFETCH(PickFormat, format);
    QFETCH(QString, text);
    QCOMPARE(PickedColorText(color, format), text);
}

// The built program: what it prints where, and how it ends, with no display
// at all or with one that cannot be opened. Never an abort.
void TestCommandLine::program_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // "" no X display; else DISPLAY with QT_QPA_PLATFORM=xcb
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // patterns for all of standard output and error
    QTest::addColumn<QString>("err");

    const QString usage = QStringLiteral("Usage: kromlo \\[options\\]\n");
    const QString noDisplay = QStringLiteral(
        "kromlo: no display: DISPLAY is not set, and no Wayland compositor answers\n");
    QTest::newRow("help") << QStringList{"--help"} << "" << 0 << usage + ".*--pick.*"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << "" << 0 << "Kromlo v1\\.03\n"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "" << 2 << ""
                                    << "kromlo: unknown option '--bogus'\n" + usage;
    // Exit code 2 although there is no display either: a bad command line is reported before the
    // display is looked for. A missing display gives 1.
    QTest::newRow("stray argument") << QStringList{"--pick", "red"} << "" << 2 << ""
                                    << "kromlo: unexpected argument 'red'\n" + usage;
    QTest::newRow("no display") << QStringList() << "" << 1 << "" << noDisplay;
    QTest::newRow("--pick, no display") << QStringList{"--pick"} << "" << 1 << "" << noDisplay;
    // Naming a platform plugin does not get round the display check; the message is the same as
    // without it.
    QTest::newRow("Qt's -platform xcb, no display")
        << QStringList{"-platform", "xcb"} << "" << 1 << "" << noDisplay;
    QTest::newRow("--pick, a display that cannot be opened")
        << QStringList{"--pick", "--format", "rgb"} << ":9999" << 1 << ""
        << "kromlo: no display: the X display ':9999' cannot be opened, and no Wayland "
           "compositor answers\n";
}

void TestCommandLine::program() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir runtime; // no Wayland socket in it
    QVERIFY(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tester's own desktop session must not leak into the child, or the "no display" rows
    // would find a display and start the program.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    // Wayland clients look for their socket in this directory even when WAYLAND_DISPLAY is unset,
    // so removing that variable alone would not be enough.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KROMLO_PROGRAM), arguments);
    // False after 30 seconds, and also when the program could not be started, so either fails the
    // row here.
    QVERIFY(program.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    // Checked before the exit code, which means nothing if the process crashed.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, qPrintable(stdErr));
    const auto matches = [](const QString& pattern, const QString& text) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch();
    };
    QVERIFY2(matches(out, stdOut), qPrintable(stdOut));
    QVERIFY2(matches(err, stdErr), qPrintable(stdErr));
}

// Makes only a QCoreApplication, so this test itself runs on a machine without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
namespace {
Q_LOGGING_CATEGORY(testCategory, "kromlo.test")
QStringList seen;
// A message handler is a plain function pointer that carries no data of its own, so the messages
// are gathered in the file-level list, each as its category, a space and its text.
void Note(QtMsgType, const QMessageLogContext& context, const QString& text) {
    seen << QString::fromLatin1(context.category) + QLatin1Char(' ') + text;
}
} // namespace

// While the application object is made, Qt's messages wait; then they come
// out as Qt wrote them, in their order, and later ones go straight on.
void TestCommandLine::startMessagesComeAfterTheStart() {
    seen.clear();
    // Note goes in before the guard is made, so that the messages the guard lets go end up in the
    // list.
    const QtMessageHandler before = qInstallMessageHandler(Note);
    {
        DisplayStartGuard guard(QString{});
        qWarning("first");
        qCWarning(testCategory, "second");
        // A copy taken before the release; the list itself fills up afterwards.
        const QStringList whileHeld = seen;
        guard.release();
        qWarning("after");
        // Put back before the first check: a failing QVERIFY returns at once and would leave Note
        // installed.
        qInstallMessageHandler(before);
        QVERIFY(whileHeld.isEmpty());
    }
    // A plain qWarning carries the category "default". The extra parentheses keep the commas in
    // the braces from splitting the macro's arguments.
    QCOMPARE(seen, (QStringList{"default first", "kromlo.test second", "default after"}));
}

#include "tst_commandline.moc"
