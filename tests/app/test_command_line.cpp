// --help and --version answer and end the program, also without a display; every other argument
// leaves the window to open as before.
#include "app/command_line.h"

#include <QProcess>
#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT

  private slots:
    void reply_data();
    void reply();
    void realProgramWithoutDisplay_data();
    void realProgramWithoutDisplay();
};

void TestCommandLine::reply_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("textStart");

    const QString version = QString("Rechenfest %1\n").arg(RECHENFEST_VERSION);
    const QString help = "Aufruf: rechenfest [Option]\n";
    auto row = [](const char* name, QStringList arguments, bool ends, QString text) {
        QTest::newRow(name) << arguments << ends << text;
    };
    row("nothing", {"rechenfest"}, false, "");
    row("--version", {"rechenfest", "--version"}, true, version);
    row("-v", {"rechenfest", "-v"}, true, version);
    row("--help", {"rechenfest", "--help"}, true, help);
    row("-h", {"rechenfest", "-h"}, true, help);
    row("help named by the program's path", {"/usr/lib/rechenfest/rechenfest", "-h"}, true, help);
    row("help before version", {"rechenfest", "--version", "--help"}, true, help);
    row("among unknown options", {"rechenfest", "--bogus", "-x", "--version"}, true, version);
    row("after a positional argument", {"rechenfest", "datei.ini", "-v"}, true, version);
    row("unknown long option", {"rechenfest", "--bogus"}, false, "");
    row("unknown short options", {"rechenfest", "-xyz"}, false, "");
    row("positional argument", {"rechenfest", "Rechenfest.ini"}, false, "");
    // Qt's own single-dash options hold the letters v and h: no bundles of short options.
    row("Qt's -reverse", {"rechenfest", "-reverse"}, false, "");
    row("Qt's -stylesheet", {"rechenfest", "-stylesheet", "look.qss"}, false, "");
    row("Qt's -platform", {"rechenfest", "-platform", "xcb"}, false, "");
    row("after --, only names", {"rechenfest", "--", "--version"}, false, "");
    // A program may be started with no arguments at all, not even its name.
    row("no arguments at all", {}, false, "");
}

void TestCommandLine::reply() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, ends);
    QFETCH(QString, textStart);

    const CommandLineReply reply = replyToCommandLine(arguments);
    QCOMPARE(reply.endsProgram, ends);
    QCOMPARE(reply.text.isEmpty(), !ends);
    QVERIFY2(!ends || reply.text.startsWith(textStart), qPrintable(reply.text));
}

void TestCommandLine::realProgramWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    const QString noDisplay = "Keine Anzeige gefunden";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QString("Rechenfest %1\n").arg(RECHENFEST_VERSION) << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Aufruf: rechenfest [Option]"
                            << "";
    // These go on to open the window, which finds no display: not an error about the option.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << "" << noDisplay;
    QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << 1 << "" << noDisplay;
}

void TestCommandLine::realProgramWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(RECHENFEST_EXECUTABLE, arguments);
    QVERIFY(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, qPrintable(out + err));
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
    QVERIFY2(err.contains(errors), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
