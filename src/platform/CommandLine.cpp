/*
 * Reads the argument list into one CommandLineRequest and does the text output of such a request.
 * ParseCommandLine builds the parser, then tests the outcomes in a fixed order, and the first that
 * applies returns a finished Print request; only what passes them all becomes Start or Pick.
 * Nothing is written while parsing: PrintRequest does that later, from the request alone.
 * PickedColorText is separate from the parsing and serves the pick once a color is known.
 */
#include "platform/CommandLine.h"

#include "color/ColorUtils.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

struct FormatName {
    const char* name;
    PickFormat format;
};
// The spellings --format accepts, compared exactly, so "HEX" is refused. A new format needs a row
// here, a case in PickedColorText, and its name in the help text and in the "unknown format"
// message, which both list the names by hand.
constexpr FormatName kFormats[] = {
    {"hex", PickFormat::Hex},
    {"html", PickFormat::Html},
    {"rgb", PickFormat::Rgb},
};

// Closes the help; the manual page, made from the help, shows a heading
// ending in ':' as a heading of its own.
constexpr char kExitStatusHelp[] =
    "\nExit status:\n"
    "  0  the window was closed, or --pick printed a color\n"
    "  1  --pick ended by Esc or could not read the screen, or no display\n"
    "  2  an unknown option, a wrong value or a stray argument\n";

// The name the usage line gives the program: its file's, as it was started.
QString ProgramFileName(const QStringList& arguments) {
    // Drops the folder and the last suffix: "/opt/bin/kromlo.exe" gives "kromlo". An empty list,
    // or a name with nothing before its only dot, gives an empty text and so the fixed name below.
    const QString name =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("kromlo") : name;
}

QString UsageLine(const QString& program) {
    return QStringLiteral("Usage: %1 [options]\n").arg(program);
}

// The argument as typed that carries the unknown option `name` (which the
// parser reports without its dashes and value).
QString ArgumentNaming(const QStringList& arguments, const QString& name) {
    // Starts at 1 to pass over the program's path. For "--foo=3" the parser reports "foo";
    // stripping the dashes and cutting at '=' gives "foo" again, so the message shows "--foo" with
    // the dashes as typed.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString bare = arguments[i];
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare.section(QLatin1Char('='), 0, 0) == name)
            return arguments[i].section(QLatin1Char('='), 0, 0);
    }
    // No argument matched, so the dashes are rebuilt by the usual convention: one for a single
    // letter, two for a longer name.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

CommandLineRequest Print(QString text, bool toStderr, int exitCode) {
    CommandLineRequest request;
    request.action = CommandLineRequest::Print;
    request.text = std::move(text);
    request.toStderr = toStderr;
    request.exitCode = exitCode;
    return request;
}

// A usage error: one line naming what is wrong, then the usage line; exit 2,
// as command-line tools end on a usage error.
CommandLineRequest UsageError(const QString& program, const QString& message) {
    // Both texts go into a single arg() call, which fills the places in one pass. A "%1" that the
    // user typed and that is now part of the message therefore stays as it is.
    return Print(QStringLiteral("%1: %2\n").arg(program, message) + UsageLine(program), true, 2);
}

} // namespace

CommandLineRequest ParseCommandLine(const QStringList& arguments) {
    const QString program = ProgramFileName(arguments);
    QCommandLineParser parser;
    // -platform and the like, as Qt's own options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Color converter and screen color picker. Without options it opens its "
                       "window; with --pick it picks one color from the screen and prints it."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the name and version and exit."));
    const QCommandLineOption pick(
        QStringLiteral("pick"),
        QStringLiteral("Freeze the screen and pick one pixel with the mouse, without the main "
                       "window; print its color and exit 0. Or aim with the arrow keys (one "
                       "device pixel, ten with Shift) and pick with Enter or Space; Z hides and "
                       "shows the magnifier. Esc prints nothing and exits 1. Nothing is saved."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("How --pick prints the color: hex (12AB34), html (#12ab34, the default) "
                       "or rgb (rgb(18, 171, 52))."),
        QStringLiteral("form"));
    parser.addOptions({help, version, pick, format});
    // Qt's own options, which the application object takes off the line.
    const QCommandLineOption platform(QStringLiteral("platform"), QString(),
                                      QStringLiteral("value"));
    // Declared with a value name so that the parser takes the next argument as the value.
    // Otherwise "-platform offscreen" would end as an unknown option or a stray argument.
    for (const char* qtOption : {"platform", "display", "style"}) {
        QCommandLineOption option(QString::fromLatin1(qtOption), QString(),
                                  QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Qt's right-to-left switch, which takes no value.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);

    // parse() reports failure by its result, where process() would print and end the program
    // itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return UsageError(program, QStringLiteral("unknown option '%1'")
                                           .arg(ArgumentNaming(arguments, unknown.first())));
        // Qt's message, written as the other usage errors are.
        QString message = parser.errorText();
        // Qt's "Missing value after '--format'." becomes "missing value after '--format'", to
        // follow the program's name and a colon.
        if (message.endsWith(QLatin1Char('.')))
            message.chop(1);
        if (!message.isEmpty())
            message[0] = message[0].toLower();
        return UsageError(program, message);
    }
    // Tested before help and version, so "--help foo" is a usage error. The --format checks come
    // after them, so "--help --format=hex" still prints the help.
    if (!parser.positionalArguments().isEmpty())
        return UsageError(
            program,
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Qt's usage line names the program by its whole path, or not at all
        // before an application object exists.
        text = UsageLine(program) + text.section(QLatin1Char('\n'), 1) +
               QLatin1String(kExitStatusHelp);
        return Print(text, false, 0);
    }
    if (parser.isSet(version))
        return Print(QStringLiteral("%1 v%2\n")
                         .arg(QLatin1String(kProgramName), QLatin1String(kProgramVersion)),
                     false, 0);

    CommandLineRequest request;
    request.platform = parser.value(platform);
    if (parser.isSet(format)) {
        if (!parser.isSet(pick))
            return UsageError(program, QStringLiteral("--format needs --pick"));
        // When the option is repeated, value() gives the last one: "--format=hex --format=rgb"
        // prints as rgb.
        const QString value = parser.value(format);
        bool known = false;
        for (const FormatName& f : kFormats) {
            if (value == QLatin1String(f.name)) {
                request.format = f.format;
                known = true;
            }
        }
        if (!known)
            return UsageError(program,
                              QStringLiteral("unknown format '%1' (hex, html or rgb)").arg(value));
    }
    if (parser.isSet(pick))
        request.action = CommandLineRequest::Pick;
    return request;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString PickedColorText(TColor color, PickFormat format) {
    switch (format) {
    case PickFormat::Hex:
        return WebHexText(color);
    case PickFormat::Rgb:
        return QStringLiteral("rgb(%1, %2, %3)")
            .arg(RedOf(color))
            .arg(GreenOf(color))
            .arg(BlueOf(color));
    // Leaves the switch for the return below, which thus also covers a value outside the
    // enumerators. WebHexText's letters are upper case, hence the lowering: "12AB34" becomes
    // "#12ab34".
    case PickFormat::Html:
        break;
    }
    return QLatin1Char('#') + WebHexText(color).toLower();
}

int PrintRequest(const CommandLineRequest& request) {
    std::FILE* stream = request.toStderr ? stderr : stdout;
    std::fputs(request.text.toLocal8Bit().constData(), stream);
    // Pushes the text out now, so that it does not wait in the stream's buffer for the process to
    // end.
    std::fflush(stream);
    return request.exitCode;
}
