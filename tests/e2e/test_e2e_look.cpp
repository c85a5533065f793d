// The built program on a real X server under a dark desktop: a dark style or a dark GTK theme
// leaves its black texts black and its answer field and start button light.
#include "tests/ink.h"
#include "x11_session.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTest>

namespace {

constexpr QRgb black = 0xFF000000;
// Any fill at least this light reads as the light desktop's white or grey.
constexpr int lightGrey = 0xD0;

// Whether Qt finds a plug-in whose file name starts so, in a folder of its plug-ins ("styles").
bool pluginInstalled(const QString& folder, const QString& name) {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/" + folder);
    return !dir.entryList({name + "*"}, QDir::Files).isEmpty();
}

Ink inkIn(const X11Session& session, X11Session::Window window, const QRect& area) {
    return inkIn(area, [&](int x, int y) { return session.pixel(window, {x, y}); });
}

// A text of the window at its opening size, in client coordinates: an area within the control
// that its glyphs cover in part, clear of frames and marks.
struct Text {
    const char* name;
    QRect area;
    QRgb colour;
};

const Text texts[] = {
    {"Countdown \"60 s\"", {250, 78, 100, 30}, 0xFFFF4500},
    {"multi2 \"1\"", {495, 118, 60, 52}, black},
    {"Label1 \"L\u00f6sung\"", {10, 330, 170, 56}, black},
    {"Button1", {150, 636, 300, 18}, black},
    {"RadioButton2 \"Multiplikation\"", {420, 730, 80, 25}, black},
    {"Label3 \"1. Zahl maximal\"", {10, 782, 78, 44}, black},
};

} // namespace

class TestE2eLook : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void darkDesktop_data();
    void darkDesktop();

  private:
    QStringList variables_;
};

void TestE2eLook::init() {
    SKIP_WITHOUT_X_SERVER();
}

void TestE2eLook::cleanup() {
    for (const QString& name : std::as_const(variables_)) {
        qunsetenv(name.toLatin1().constData());
    }
    variables_.clear();
}

void TestE2eLook::darkDesktop_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("style");
    QTest::addColumn<bool>("gtk");

    const QStringList style{"QT_STYLE_OVERRIDE=Adwaita-Dark"};
    const QStringList gtk{"QT_QPA_PLATFORMTHEME=gtk3", "GTK_THEME=Adwaita:dark"};
    QTest::newRow("Adwaita-Dark style") << style << true << false;
    QTest::newRow("GTK's dark Adwaita theme") << gtk << false << true;
    QTest::newRow("both") << style + gtk << true << true;
}

void TestE2eLook::darkDesktop() {
    QFETCH(QStringList, environment);
    QFETCH(bool, style);
    QFETCH(bool, gtk);
    if (style && !pluginInstalled("styles", "adwaita")) {
        QSKIP("the Adwaita-Dark style (package adwaita-qt6) is not installed");
    }
    if (gtk && !pluginInstalled("platformthemes", "libqgtk3")) {
        QSKIP("the GTK platform theme (package qt6-gtk-platformtheme) is not installed");
    }
    // The program takes the test's environment, the desktop's choice among it.
    for (const QString& assignment : environment) {
        const QString name = assignment.section('=', 0, 0);
        variables_ << name;
        qputenv(name.toLatin1().constData(), assignment.section('=', 1).toUtf8());
    }

    X11Session session;
    const X11Session::Window window = session.launch("Rechenfest");
    QVERIFY2(window, qPrintable(session.error()));
    QCOMPARE(session.clientSize(window), QSize(601, 883));
    // Drawn once the last slider row's lower border shows.
    QTRY_COMPARE_WITH_TIMEOUT(session.pixel(window, {300, 882}), QRgb(0xFF979797), 30000);

    QStringList wrong;
    for (const Text& t : texts) {
        const Ink seen = inkIn(session, window, t.area);
        if (!nearColour(seen.ink, t.colour) || qGray(seen.fill) < lightGrey) {
            wrong << QString("%1: text %2 on %3, wanted %4 on a light fill")
                         .arg(t.name, hexColour(seen.ink), hexColour(seen.fill),
                              hexColour(t.colour));
        }
    }
    // The empty answer field shows its base alone.
    const QRgb field = session.pixel(window, {512, 300});
    if (qGray(field) < lightGrey) {
        wrong << "Edit1: field " + hexColour(field);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));

    QVERIFY2(session.closeAndWaitForSuccess(window), qPrintable(session.error()));
}

QTEST_GUILESS_MAIN(TestE2eLook)
#include "test_e2e_look.moc"
