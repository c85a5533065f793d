// Restoring and saving the learner's choices on the real window, against files on disk.
#include "core/ini_document.h"
#include "form_access.h"
#include "tests/environment_variable.h"
#include "window/tform2.h"
#include "window/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include <cstdint>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The text Button1 shows while an attempt runs, used to confirm that the attempt has started
// before the window closes.
const QString running = u"JETZT WIRD GERECHNET!"_s;
// The fill the mode handler paints; a fill other than this shows that no mode handler ran.
constexpr QRgb white = 0xFFFFFFFF;

// What a first save without any file has to produce, byte for byte.
const QByteArray ownFile =
    "[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=10\r\nMutilplikation=1\r\nAddition=0\r\n";

// A file that cannot be opened reads as empty, so a missing file and an empty one compare alike.
// Tests that must tell them apart check existence separately.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written in one call.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system entries are listed as well, so a leftover temporary file whose name starts
// with a dot cannot slip past. Sorting makes two listings comparable whatever order the directory
// returns.
QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Uses the effective user id, the one the kernel checks for file permissions and mounting.
bool runningAsRoot() {
    return ::geteuid() == 0;
}

// A learner's hand-written file with comments and foreign sections, as a full disk once emptied.
const QByteArray handWritten = "; Rechenfest \xe2\x80\x93 Einstellungen von Hand angelegt\r\n"
                               "; Bitte nicht l\xc3\xb6schen: die Kinder \xc3\xbc"
                               "ben jeden Tag.\r\n"
                               "[Fenster]\r\nBreite=601\r\nH\xc3\xb6"
                               "he=883\r\n\r\n"
                               "[Einstellungen]\r\nMaxZahl1=7\r\nMaxZahl2=9\r\n"
                               "Mutilplikation=1\r\nAddition=0\r\n\r\n"
                               "; Klasse 3b, Frau M\xc3\xbcller\r\n[Klasse]\r\nName=3b\r\n"
                               "Zimmer=12\r\nLehrerin=M\xc3\xbcller\r\nStunden=Mo, Mi, Fr\r\n"
                               "; Ende der Datei, bitte so lassen.\r\n";

constexpr uid_t nobody = 65534; // a user other than the one running the tests

// A 1 MiB filesystem in memory, mounted for one test; mounting needs root.
class SmallFilesystem {
  public:
    // mounted_ is declared after folder_, so folder_ already holds the encoded path when the mount
    // call reads it. A failed mount, as without root, just leaves mounted_ false so the test can
    // skip.
    explicit SmallFilesystem(const QString& folder)
        : folder_(QFile::encodeName(folder)),
          mounted_(::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=1m") == 0) {}
    // MNT_DETACH unmounts even while a file on the filesystem is still open, and only a successful
    // mount is undone.
    ~SmallFilesystem() {
        if (mounted_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

    // Writes a filler file until the filesystem refuses even one more byte.
    bool fill() const {
        // Unbuffered, so every write reaches the filesystem at once and its failure shows at that
        // very call rather than at a later flush.
        QFile filler(QFile::decodeName(folder_) + "/voll");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return false;
        }
        const QByteArray block(4096, 'x');
        // Whole blocks first, then single bytes to use up the last partial block. The final failed
        // writes are the goal, so reaching a full filesystem returns true.
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        return true;
    }

  private:
    // Kept as encoded bytes for the system calls in the constructor and destructor.
    QByteArray folder_;
    bool mounted_;
};

// A limit on the size of files this process writes, as a quota sets it. The signal it raises is
// left as the system sets it: the save itself has to turn it into a write failure.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered and the hard limit stays, so the destructor may raise the
    // soft limit back without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restoring the old limit confines its effect to the scope that owns this object.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    rlimit old_{};
};

// lstat describes a link itself rather than its target. On failure, the zero-initialised struct
// comes back.
struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The message the window is expected to show when a save fails, naming the path it tried.
QString cannotWrite(const QString& path) {
    return u"In %1 kann nicht geschrieben werden."_s.arg(path);
}

// Answers every modal message box with a click on OK and keeps what it said, so a box that should
// not appear fails the test instead of blocking it.
class MessageBoxAnswerer : public QObject {
  public:
    // A zero-interval timer fires whenever the event loop runs, including inside a message box's
    // own modal loop, so answer gets to run while exec() blocks the close.
    MessageBoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
        timer_.start(0);
    }
    QStringList texts;
    QList<QMessageBox::StandardButtons> buttons;

  private:
    void answer() {
        // Most ticks find no modal box and return.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        texts << box->text();
        buttons << box->standardButtons();
        // OK is clicked as a user would click it, and a box without OK is rejected. Either way,
        // buttons has already recorded what the box offered.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            box->reject();
        }
    }
    QTimer timer_;
};

// What one close produced: whether the window really went, and the text and buttons of every
// message box shown meanwhile.
struct Closing {
    bool closed = false;
    QStringList messages;
    QList<QMessageBox::StandardButtons> buttons;
};

// The answerer lives only for the close, so only boxes raised during this close are collected.
Closing closeWindow(TForm2& form) {
    MessageBoxAnswerer answerer;
    Closing result;
    // Counts as closed only when close() accepted and the window is hidden afterwards.
    result.closed = form.close();
    result.closed = result.closed && !form.isVisible();
    result.messages = answerer.texts;
    result.buttons = answerer.buttons;
    return result;
}

// A window whose settings file is `iniPath`, shown, so that the restore has run.
std::unique_ptr<TForm2> showWindow(const QString& iniPath) {
    // Pause, pending events and sound are replaced by hooks that do nothing, so tests neither wait
    // nor play audio.
    auto form = std::make_unique<TForm2>();
    form->setPause([](int) {});
    form->setPendingEvents([] {});
    form->setPlaySound([](const QString&) {});
    // Set before show(), because showing runs the restore from this name.
    TForm2Access::IniDateiName(*form) = iniPath;
    form->show();
    return form;
}

// A window whose executable would stand in `folder`, as an installed program's does.
std::unique_ptr<TForm2> showInstalledWindow(const QString& folder) {
    auto form = std::make_unique<TForm2>();
    form->setPause([](int) {});
    form->setPendingEvents([] {});
    form->setPlaySound([](const QString&) {});
    // placeSettingsFile picks the file from the given program folder and the environment, as an
    // installed program would, before show() restores from it.
    TForm2Access::placeSettingsFile(*form, folder);
    form->show();
    return form;
}

// The learner's configuration folder for one test, as the desktop sets it.
class ConfigHome : public EnvironmentVariable {
  public:
    // Sets XDG_CONFIG_HOME to the given folder for the object's lifetime.
    explicit ConfigHome(const QString& path)
        : EnvironmentVariable("XDG_CONFIG_HOME", QFile::encodeName(path)) {}
};

// The working folder for one test.
class WorkingFolder {
  public:
    // Remembers the current folder and restores it in the destructor, so a working folder set in
    // one test cannot leak into the next.
    explicit WorkingFolder(const QString& path) : old_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(old_); }

  private:
    QString old_;
};

// The message expected when no personal folder can be derived from HOME.
const QString noHome = u"Die Einstellungen können nicht gespeichert werden: Es gibt keinen "
                       u"persönlichen Ordner, denn HOME nennt keinen absoluten Pfad."_s;

// A program folder that its user may not write, as an installation for everyone has it.
QString readOnlyProgramFolder(const QTemporaryDir& dir) {
    // Read and execute only: listing the folder works, but no file can be created there except by
    // root. Callers give the write permission back before the temporary folder is removed.
    const QString program = dir.filePath("programm");
    QDir(dir.path()).mkdir("programm");
    QFile::setPermissions(program,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    return program;
}

void clickRadioButton(RadioButton* button) {
    // The indicator sits at the left; the widget may be wider than its text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// A mode implies the whole state: addition shows "+" with maxima of 100, multiplication shows "x"
// with 20.
void verifyMode(TForm2& form, bool addition) {
    QCOMPARE(form.RadioButton1->isChecked(), addition);
    QCOMPARE(form.RadioButton2->isChecked(), !addition);
    QCOMPARE(form.mal->text(), addition ? u"+"_s : u"x"_s);
    QCOMPARE(form.TrackBar1->maximum(), addition ? 100 : 20);
    QCOMPARE(form.TrackBar2->maximum(), addition ? 100 : 20);
}

// The labels have to match the sliders too.
void verifySliders(TForm2& form, int first, int second) {
    QCOMPARE(form.TrackBar1->value(), first);
    QCOMPARE(form.TrackBar2->value(), second);
    QCOMPARE(form.Label2->text(), QString::number(first));
    QCOMPARE(form.Label4->text(), QString::number(second));
}

} // namespace

// Each test writes real files below a temporary folder, shows a real window on them and closes it,
// then compares the bytes and folder entries on disk. Rows that need root skip when run without
// it.
class TestSettingsStore : public QObject {
    Q_OBJECT

  private slots:
    void firstStartWithoutFile();
    void radioButtonCases_data();
    void radioButtonCases();
    void sliderValues_data();
    void sliderValues();
    void additionRoundTrip();
    void foreignBytesKept_data();
    void foreignBytesKept();
    void arbitraryBytesKept();
    void unwritable_data();
    void unwritable();
    void links_data();
    void links();
    void writeFailsMidway_data();
    void writeFailsMidway();
    void ownerAndModeKept();
    void plantedLinks_data();
    void plantedLinks();
    void perUserFile_data();
    void perUserFile();
    void perUserFileAcrossRuns();
    void administratorDefaults_data();
    void administratorDefaults();
    void personalFolderRules_data();
    void personalFolderRules();
    void failedFirstOwnSaveLeavesNoFolders_data();
    void failedFirstOwnSaveLeavesNoFolders();
    void closeDuringAttempt();
    void programEndsAfterWriteFailure();
};

// Showing the window must create nothing. The first save then writes exactly ownFile, CRLF line
// ends included, and nothing beside it.
void TestSettingsStore::firstStartWithoutFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    auto form = showWindow(path);

    verifyMode(*form, false);
    verifySliders(*form, 10, 10);
    QCOMPARE(form->Rectangle1->fillColor(), FillRect::defaultFill);
    QVERIFY2(entries(dir.path()).isEmpty(), "showing the window must create nothing");

    const Closing closing = closeWindow(*form);
    QVERIFY(closing.closed);
    QCOMPARE(closing.messages, QStringList());
    QCOMPARE(readAll(path), ownFile);
    QCOMPARE(entries(dir.path()), QStringList{u"Rechenfest.ini"_s});
}

// Each row gives a mode section, the resulting mode, the Change counts each button reports during
// the restore, and the bytes the save leaves. The slider keys, absent from the file, are appended
// after the mode lines.
void TestSettingsStore::radioButtonCases_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("addition");
    QTest::addColumn<int>("changes1"); // change events of RadioButton1 during the restore
    QTest::addColumn<int>("changes2");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray head = "[Einstellungen]\r\n";
    const QByteArray sliders = "MaxZahl1=10\r\nMaxZahl2=10\r\n";
    const auto row = [&](const char* name, const QByteArray& modeLines, bool addition, int changes1,
                         int changes2, const QByteArray& savedModeLines) {
        QTest::newRow(name) << head + modeLines << addition << changes1 << changes2
                            << head + savedModeLines + sliders;
    };
    row("multiplication", "Mutilplikation=1\r\nAddition=0\r\n", false, 0, 0,
        "Mutilplikation=1\r\nAddition=0\r\n");
    // RadioButton2 goes off and RadioButton1 goes on, one Change each.
    row("addition", "Mutilplikation=0\r\nAddition=1\r\n", true, 1, 1,
        "Mutilplikation=0\r\nAddition=1\r\n");
    // With both set, addition wins, and the save writes Mutilplikation=0.
    row("both set", "Mutilplikation=1\r\nAddition=1\r\n", true, 1, 1,
        "Mutilplikation=0\r\nAddition=1\r\n");
    // Neither set would judge sums under an "x"; multiplication is restored instead.
    row("neither set", "Mutilplikation=0\r\nAddition=0\r\n", false, 0, 2,
        "Mutilplikation=1\r\nAddition=0\r\n");
    // Without mode keys the restore keeps the layout's multiplication, and the save appends all
    // four keys, giving the same bytes as a first save.
    QTest::newRow("keys missing") << head << false << 0 << 0 << ownFile;
    // Only numbers count: "true" reads as false, so multiplication stays.
    row("word true is no number", "Mutilplikation=1\r\nAddition=true\r\n", false, 0, 0,
        "Mutilplikation=1\r\nAddition=0\r\n");
    // Any nonzero number is true and "0x0" is zero, so addition is restored.
    row("any other number is true", "Mutilplikation=0x0\r\nAddition=-7\r\n", true, 1, 1,
        "Mutilplikation=0\r\nAddition=1\r\n");
}

// Built directly rather than through showWindow, so the spies are attached before show() runs the
// restore. In the "neither set" row, RadioButton2 starts checked and ends checked, so its two
// Changes are one off and one back on.
void TestSettingsStore::radioButtonCases() {
    QFETCH(QByteArray, file);
    QFETCH(bool, addition);
    QFETCH(int, changes1);
    QFETCH(int, changes2);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeAll(path, file));

    TForm2 form;
    TForm2Access::IniDateiName(form) = path;
    QSignalSpy spy1(form.RadioButton1, &RadioButton::Change);
    QSignalSpy spy2(form.RadioButton2, &RadioButton::Change);
    form.show();

    verifyMode(form, addition);
    QCOMPARE(spy1.count(), changes1);
    QCOMPARE(spy2.count(), changes2);
    // The mode handler paints the problem area white; untouched it keeps the layout's grey.
    QCOMPARE(form.Rectangle1->fillColor(), changes1 + changes2 > 0 ? white : FillRect::defaultFill);
    verifySliders(form, 10, 10);

    QCOMPARE(closeWindow(form).messages, QStringList());
    QCOMPARE(readAll(path), saved);
}

// Each row gives the file, the slider values after the restore and the bytes after saving those
// unchanged values. A value is clamped to the mode's range and replaced by 10 when it cannot be
// read.
void TestSettingsStore::sliderValues_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray mult = "Mutilplikation=1\r\nAddition=0\r\n";
    const QByteArray add = "Mutilplikation=0\r\nAddition=1\r\n";
    const auto row = [](const char* name, const QByteArray& file, int first, int second,
                        const QByteArray& saved) {
        QTest::newRow(name) << file << first << second << saved;
    };
    const auto section = [](const QByteArray& lines) { return "[Einstellungen]\r\n" + lines; };

    // 35 is above the multiplication maximum of 20, so 20 is shown and saved.
    row("35 in multiplication", section("MaxZahl1=35\r\nMaxZahl2=7\r\n" + mult), 20, 7,
        section("MaxZahl1=20\r\nMaxZahl2=7\r\n" + mult));
    // Zero and negative values are clamped to the minimum of 1.
    row("zero and negative", section("MaxZahl1=0\r\nMaxZahl2=-5\r\n" + mult), 1, 1,
        section("MaxZahl1=1\r\nMaxZahl2=1\r\n" + mult));
    row("150 in addition", section(add + "MaxZahl1=150\r\nMaxZahl2=100\r\n"), 100, 100,
        section(add + "MaxZahl1=100\r\nMaxZahl2=100\r\n"));
    // 2147483648 does not fit in 32 bits and falls back to 10, while -2147483648 fits and is
    // clamped to 1.
    row("beyond 32 bits", section("MaxZahl1=2147483648\r\nMaxZahl2=-2147483648\r\n" + mult), 10, 1,
        section("MaxZahl1=10\r\nMaxZahl2=1\r\n" + mult));
    // The blanks around a value stay where they are; only the digits are rewritten.
    row("blanks around", section("MaxZahl1 =  15 \t\r\n MaxZahl2\t= 4\r\n" + mult), 15, 4,
        section("MaxZahl1 =  15 \t\r\n MaxZahl2\t= 4\r\n" + mult));
    // "$F" and "0x0c" are read as hexadecimal, 15 and 12, and saved in decimal.
    row("hexadecimal", section("MaxZahl1=$F\r\nMaxZahl2=0x0c\r\n" + mult), 15, 12,
        section("MaxZahl1=15\r\nMaxZahl2=12\r\n" + mult));
    row("hexadecimal after x", section("MaxZahl1=X10\r\nMaxZahl2=$00000003\r\n" + mult), 16, 3,
        section("MaxZahl1=16\r\nMaxZahl2=3\r\n" + mult));
    // Neither a point nor a comma is accepted, so both values fall back to 10.
    row("decimal point or comma", section("MaxZahl1=12.5\r\nMaxZahl2=12,5\r\n" + mult), 10, 10,
        section("MaxZahl1=10\r\nMaxZahl2=10\r\n" + mult));
    row("trailing characters and sign", section("MaxZahl1=12abc\r\nMaxZahl2=+7\r\n" + mult), 10, 7,
        section("MaxZahl1=10\r\nMaxZahl2=7\r\n" + mult));
    // An empty value falls back to 10. In "MaxZahl2= " the blank after the value is kept, as the
    // saved "10 " shows.
    row("empty values", section("MaxZahl1=\r\nMaxZahl2= \r\n" + mult), 10, 10,
        section("MaxZahl1=10\r\nMaxZahl2=10 \r\n" + mult));
    // Quotes around a value are removed, and the value is saved without them.
    row("quoted", section("MaxZahl1=\"7\"\r\nMaxZahl2='8'\r\n" + mult), 7, 8,
        section("MaxZahl1=7\r\nMaxZahl2=8\r\n" + mult));
    // Section and key names match in any letter case. The missing mode keys are appended after the
    // existing ones.
    row("names in other letter case", "[EINSTELLUNGEN]\r\nmaxzahl1=3\r\nMAXZAHL2=4\r\n", 3, 4,
        "[EINSTELLUNGEN]\r\nmaxzahl1=3\r\nMAXZAHL2=4\r\n" + mult);
}

// Also runs the rows of foreignBytesKept, whose columns have the same names and types.
void TestSettingsStore::sliderValues() {
    QFETCH(QByteArray, file);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeAll(path, file));
    auto form = showWindow(path);

    verifySliders(*form, first, second);

    QCOMPARE(closeWindow(*form).messages, QStringList());
    const QByteArray after = readAll(path);
    // QCOMPARE would print a million bytes on a mismatch.
    QVERIFY2(after == saved, after.left(200).toPercentEncoding().constData());
}

void TestSettingsStore::additionRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    {
        auto form = showWindow(path);
        clickRadioButton(form->RadioButton1);
        QVERIFY(form->RadioButton1->isChecked());
        form->TrackBar1->setFocus();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(form->TrackBar1, Qt::Key_Down);
        }
        form->TrackBar2->setFocus();
        QTest::keyClick(form->TrackBar2, Qt::Key_End);
        verifySliders(*form, 50, 100);
        QCOMPARE(closeWindow(*form).messages, QStringList());
    }
    QCOMPARE(readAll(path), QByteArray("[Einstellungen]\r\nMaxZahl1=50\r\nMaxZahl2=100\r\n"
                                       "Mutilplikation=0\r\nAddition=1\r\n"));

    auto again = showWindow(path);
    verifyMode(*again, true);
    verifySliders(*again, 50, 100);
}

void TestSettingsStore::foreignBytesKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("LF file with comments, another section and unknown keys")
        << QByteArray("; Einstellungen von Oma\n[Fenster]\nBreite=300\n\n[einstellungen]\n"
                      "maxzahl1 = 35 \nFarbe=blau\n# Notiz\nADDITION=0\n\n[Zum Schluss]\nX=1\n")
        << 20 << 10
        << QByteArray("; Einstellungen von Oma\n[Fenster]\nBreite=300\n\n[einstellungen]\n"
                      "maxzahl1 = 20 \nFarbe=blau\n# Notiz\nADDITION=0\nMaxZahl2=10\n"
                      "Mutilplikation=1\n\n[Zum Schluss]\nX=1\n");

    // The first section and the first key of a name count; the rest is left as it stands.
    QTest::newRow("duplicates, non-ASCII bytes and no final line end")
        << QByteArray("[Einstellungen]\r\nMaxZahl1=4\r\nGru\xc3\x9f=Gr\xfc\xdf"
                      "e\r\nMaxZahl1=9\r\n[Einstellungen]\r\nMaxZahl2=8\r\nAddition=1")
        << 4 << 10
        << QByteArray("[Einstellungen]\r\nMaxZahl1=4\r\nGru\xc3\x9f=Gr\xfc\xdf"
                      "e\r\nMaxZahl1=9\r\nMaxZahl2=10\r\nMutilplikation=1\r\nAddition=0\r\n"
                      "[Einstellungen]\r\nMaxZahl2=8\r\nAddition=1");

    // The byte-order mark and the foreign section are kept. The unterminated last line gets a line
    // end before the own section is appended.
    QTest::newRow("byte-order mark and a foreign section only")
        << QByteArray("\xef\xbb\xbf[Andere]\r\nMaxZahl1=3") << 10 << 10
        << QByteArray("\xef\xbb\xbf[Andere]\r\nMaxZahl1=3\r\n") + ownFile;

    // A line of a million bytes must pass through unchanged.
    const QByteArray million(1'000'000, 'a');
    // The length is given explicitly, because construction from a plain C string would stop at the
    // NUL.
    const QByteArray withNul("Nul=a\0b\r\n", 9);
    QTest::newRow("NUL byte and a line of a million characters")
        << "[Einstellungen]\r\nMaxZahl2=5\r\nLang=" + million + "\r\n" + withNul << 10 << 5
        << "[Einstellungen]\r\nMaxZahl2=5\r\nLang=" + million + "\r\n" + withNul +
               "MaxZahl1=10\r\nMutilplikation=1\r\nAddition=0\r\n";
}

void TestSettingsStore::foreignBytesKept() {
    // The same restore and save as for the slider values, over files full of foreign bytes.
    sliderValues();
}

// The noise must stay a prefix of the saved result. Rereading must find the new values even though
// the defaults -1, false and true are chosen opposite to the expected results, so a missing key
// fails.
void TestSettingsStore::arbitraryBytesKept() {
    // Noise rich in the bytes the file's grammar cares about, from a fixed seed.
    QByteArray noise;
    // sizeof counts the literal's terminating NUL, which the modulo leaves out, while the embedded
    // \0 stays one of the choices.
    const char alphabet[] = "[]=;\r\n \t\"'\0xX$0123456789EinstellungenMaxZahl\xff\x80";
    std::uint32_t state = 2024;
    for (int i = 0; i < 200'000; ++i) {
        // A linear congruential step. Taking the bits from 16 up skips the short cycles of the low
        // bits, and the fixed seed gives the same noise on every run.
        state = state * 1664525u + 1013904223u;
        noise += alphabet[(state >> 16) % (sizeof alphabet - 1)];
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeAll(path, noise));
    auto form = showWindow(path);
    // 13 and 17 fit under the multiplication maximum of 20, so they are saved as set.
    form->TrackBar1->setValue(13);
    form->TrackBar2->setValue(17);
    QCOMPARE(closeWindow(*form).messages, QStringList());

    const QByteArray after = readAll(path);
    QVERIFY2(after.startsWith(noise), "bytes ahead of the appended section changed");
    const rechenfest::IniDocument reread(after.toStdString());
    QCOMPARE(reread.readInteger("Einstellungen", "MaxZahl1", -1), 13);
    QCOMPARE(reread.readInteger("Einstellungen", "MaxZahl2", -1), 17);
    QCOMPARE(reread.readBool("Einstellungen", "Mutilplikation", false), true);
    QCOMPARE(reread.readBool("Einstellungen", "Addition", true), false);
}

// Each row names one way in which the file cannot be written.
void TestSettingsStore::unwritable_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("restored"); // whether the file's MaxZahl1=3 reaches the slider

    QTest::newRow("folder missing") << u"folder missing"_s << false;
    QTest::newRow("parent is a file") << u"parent is a file"_s << false;
    QTest::newRow("name is a folder") << u"name is a folder"_s << false;
    QTest::newRow("name is a pipe") << u"name is a pipe"_s << false;
    // A read-only file or folder can still be read, so its MaxZahl1=3 is restored.
    QTest::newRow("read-only file") << u"read-only file"_s << true;
    QTest::newRow("read-only folder") << u"read-only folder"_s << true;
    QTest::newRow("unreadable file") << u"unreadable file"_s << false;
    QTest::newRow("file that fails on reading") << u"fails on reading"_s << false;
}

// The window must report exactly one failure with an OK button and close after it. The watched
// folder's entries must stay as they were, and a plain file's bytes unchanged.
void TestSettingsStore::unwritable() {
    QFETCH(QString, setup);
    QFETCH(bool, restored);

    QTemporaryDir dir;
    const QByteArray stored = "; von Hand\n[Einstellungen]\nMaxZahl1=3\n";
    QString path = dir.filePath("Rechenfest.ini");
    // Any temporary or partial file the save leaves would show up in this folder's listing.
    QString watched = dir.path(); // the folder in which nothing may change
    if (setup == "folder missing") {
        path = dir.filePath("fehlt/Rechenfest.ini");
    } else if (setup == "parent is a file") {
        QVERIFY(writeAll(dir.filePath("datei"), "x"));
        path = dir.filePath("datei/Rechenfest.ini");
    } else if (setup == "name is a folder") {
        QVERIFY(QDir(dir.path()).mkdir("Rechenfest.ini"));
    } else if (setup == "name is a pipe") {
        // A named pipe in place of the file; creating it must succeed for the row to mean
        // anything.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (setup == "read-only file") {
        QVERIFY(writeAll(path, stored));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    } else if (setup == "read-only folder") {
        watched = dir.filePath("nur lesen");
        QVERIFY(QDir(dir.path()).mkdir("nur lesen"));
        path = watched + "/Rechenfest.ini";
        QVERIFY(writeAll(path, stored));
        // Read and execute only: the file stays readable, but nothing in the folder can be
        // created, renamed or removed.
        QVERIFY(QFile::setPermissions(watched, QFile::ReadOwner | QFile::ExeOwner));
    } else if (setup == "unreadable file") {
        if (runningAsRoot()) {
            QSKIP("root reads any file whatever its permission bits say; "
                  "test_settings_store_unprivileged runs this row");
        }
        QVERIFY(writeAll(path, stored));
        // Write permission only, so the restore cannot read the file.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else if (setup == "fails on reading") {
        // Opens like a plain file and fails on the first read, whoever reads it.
        QVERIFY(QFile::link("/proc/self/mem", path));
    }
    // Opening a pipe for reading would wait for a writer forever.
    const bool plainFile = QFileInfo(path).isFile();
    const QStringList before = entries(watched);
    const QByteArray bytesBefore = plainFile ? readAll(path) : QByteArray();

    auto form = showWindow(path);
    verifyMode(*form, false);
    verifySliders(*form, restored ? 3 : 10, 10);
    // A changed value gives the save something to write.
    form->TrackBar1->setValue(12);

    const Closing closing = closeWindow(*form);
    if (setup == "read-only folder") {
        // Write permission comes back before any comparison, so a failing comparison still leaves
        // a folder the temporary directory can remove.
        QFile::setPermissions(watched, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QCOMPARE(closing.messages, QStringList{cannotWrite(path)});
    QCOMPARE(closing.buttons, QList<QMessageBox::StandardButtons>{QMessageBox::Ok});
    QVERIFY2(closing.closed, "once the message is confirmed the window closes");
    QCOMPARE(entries(watched), before);
    if (plainFile) {
        QCOMPARE(readAll(path), bytesBefore);
    }
}

// Rechenfest.ini becomes a link to the target named here, relative to the folder it sits in.
void TestSettingsStore::links_data() {
    QTest::addColumn<QString>("target");     // where Rechenfest.ini points, beside it
    QTest::addColumn<QByteArray>("content"); // the target's bytes; null for none
    QTest::addColumn<int>("first");          // MaxZahl1 after the restore
    QTest::addColumn<bool>("fails");         // whether the save reports a failure
    QTest::addColumn<QByteArray>("savedTarget");

    QTest::newRow("link to a file")
        << u"echt.ini"_s << QByteArray("[Einstellungen]\nMaxZahl1=7\n") << 7 << false
        << QByteArray("[Einstellungen]\nMaxZahl1=7\nMaxZahl2=10\nMutilplikation=1\nAddition=0\n");
    // Saving through the link creates its target, and the learner's link stays in place.
    QTest::newRow("dangling link") << u"neu.ini"_s << QByteArray() << 10 << false << ownFile;
    // The missing folder is not created: the save fails and nothing new appears.
    QTest::newRow("dangling link into a missing folder")
        << u"fehlt/neu.ini"_s << QByteArray() << 10 << true << QByteArray();
    // A link to a folder reads as no file and cannot be written.
    QTest::newRow("link to a folder") << u"ordner"_s << QByteArray() << 10 << true << QByteArray();
}

void TestSettingsStore::links() {
    QFETCH(QString, target);
    QFETCH(QByteArray, content);
    QFETCH(int, first);
    QFETCH(bool, fails);
    QFETCH(QByteArray, savedTarget);

    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    if (target == "ordner") {
        QVERIFY(QDir(dir.path()).mkdir(target));
    } else if (!content.isNull()) {
        QVERIFY(writeAll(dir.filePath(target), content));
    }
    // The link holds the relative target as given, and symLinkTarget later resolves it to an
    // absolute path.
    QVERIFY(QFile::link(target, path));

    auto form = showWindow(path);
    verifyMode(*form, false);
    verifySliders(*form, first, 10);

    const Closing closing = closeWindow(*form);
    QVERIFY(closing.closed);
    QCOMPARE(closing.messages, fails ? QStringList{cannotWrite(path)} : QStringList());
    // The save writes through the link: the link must still exist and point where it did.
    QCOMPARE(QFileInfo(path).symLinkTarget(), QFileInfo(dir.filePath(target)).absoluteFilePath());
    QCOMPARE(readAll(dir.filePath(target)), savedTarget);
    QStringList expected{u"Rechenfest.ini"_s};
    // The target appears in the listing when it holds content after the save or is the folder.
    if (!savedTarget.isEmpty() || target == "ordner") {
        expected << target;
    }
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

void TestSettingsStore::writeFailsMidway_data() {
    QTest::addColumn<bool>("fullDisk"); // else a file-size limit
    QTest::addColumn<bool>("existing");

    QTest::newRow("full filesystem, hand-written file") << true << true;
    QTest::newRow("full filesystem, no file yet") << true << false;
    QTest::newRow("file-size limit, hand-written file") << false << true;
    QTest::newRow("file-size limit, no file yet") << false << false;
}

// The write itself fails halfway: the old file stays as it was and nothing new is left.
void TestSettingsStore::writeFailsMidway() {
    QFETCH(bool, fullDisk);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QString folder = dir.path();
    // Declared before the window, so the small filesystem is unmounted only after the window is
    // gone, and before dir removes the folder.
    std::optional<SmallFilesystem> disk;
    if (fullDisk) {
        if (!runningAsRoot()) {
            QSKIP("mounting a small filesystem needs root; the file-size limit rows fail the "
                  "same way for any user");
        }
        // A folder of its own to mount over, so the temporary folder itself stays on the real
        // disk.
        folder = dir.filePath("klein");
        QVERIFY(QDir(dir.path()).mkdir("klein"));
        disk.emplace(folder);
        if (!disk->mounted()) {
            QSKIP("this machine does not let root mount a filesystem");
        }
    }
    const QString path = folder + "/Rechenfest.ini";
    if (existing) {
        QVERIFY(writeAll(path, handWritten));
    }
    if (disk) {
        // Filled after the hand-written file is in place, so that file exists but not one more
        // byte fits.
        QVERIFY(disk->fill());
    }
    const QStringList before = entries(folder);

    auto form = showWindow(path);
    // The hand-written file restores 7 and 9.
    verifySliders(*form, existing ? 7 : 10, existing ? 9 : 10);
    form->TrackBar1->setValue(12);
    Closing closing;
    {
        // Below the new content's size, so the save's own write is what fails.
        std::optional<FileSizeLimit> limit;
        if (!fullDisk) {
            // A first save writes 73 bytes, beyond the limit of 32, and the hand-written file
            // alone is well over 100 bytes.
            limit.emplace(existing ? 100 : 32);
        }
        // The limit ends with this block, before the file is read back for checking.
        closing = closeWindow(*form);
    }

    QCOMPARE(closing.messages, QStringList{cannotWrite(path)});
    QVERIFY(closing.closed);
    // No temporary file or partial copy may be left behind.
    QCOMPARE(entries(folder), before);
    QCOMPARE(QFileInfo::exists(path), existing);
    if (existing) {
        QCOMPARE(readAll(path), handWritten);
    }
}

// The save replaces the file with a new one, yet the new file's mode and owner must match the old.
void TestSettingsStore::ownerAndModeKept() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    QVERIFY(writeAll(path, handWritten));
    // 0640 differs from a usual creation default, so a mode left to the default would show.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Root saving a learner's file must hand it back to the learner, or their next close fails.
    const bool otherOwner = runningAsRoot();
    if (otherOwner) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    }
    const struct stat before = statOf(path);

    auto form = showWindow(path);
    form->TrackBar2->setValue(4);
    const Closing closing = closeWindow(*form);

    QCOMPARE(closing.messages, QStringList());
    QVERIFY(readAll(path).contains("\r\nMaxZahl2=4\r\n"));
    const struct stat after = statOf(path);
    QVERIFY2(after.st_ino != before.st_ino, "the new content comes in a file of its own");
    // Only the permission and special bits are compared, not the file type bits.
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (!otherOwner) {
        qInfo("owner kept trivially: only root can make a file that another user owns");
    }
}

void TestSettingsStore::plantedLinks_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("planted");  // the link belongs to another user
    QTest::addColumn<bool>("dangling"); // the link points to no file yet

    QTest::newRow("planted in a folder for everyone") << 0777 << true << false;
    QTest::newRow("planted in a sticky folder") << 01777 << true << false;
    QTest::newRow("planted, dangling") << 01777 << true << true;
    QTest::newRow("own link in a sticky folder") << 01777 << false << false;
}

// Another user's link named like the settings file must not make the learner write elsewhere.
void TestSettingsStore::plantedLinks() {
    QFETCH(int, folderMode);
    QFETCH(bool, planted);
    QFETCH(bool, dangling);
    if (planted && !runningAsRoot()) {
        QSKIP("only root can make a link that belongs to another user");
    }

    // The link points to .profile outside the shared folder. A planted link must make the save
    // refuse with a message and leave the target as it was, or absent when dangling. The learner's
    // own link is followed, and the section is appended to its target.
    QTemporaryDir dir;
    const QString shared = dir.filePath("gemeinsam");
    QVERIFY(QDir(dir.path()).mkdir("gemeinsam"));
    // chmod rather than QFile permissions, because the sticky bit in 01777 has no QFile permission
    // flag.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)), 0);
    const QString target = dir.filePath(".profile");
    const QByteArray profile = "export PATH=$HOME/bin:$PATH\n";
    if (!dangling) {
        QVERIFY(writeAll(target, profile));
    }
    const QString path = shared + "/Rechenfest.ini";
    QVERIFY(QFile::link(target, path));
    if (planted) {
        // lchown changes the owner of the link itself, not of the file it points to.
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    }

    auto form = showWindow(path);
    const Closing closing = closeWindow(*form);

    QVERIFY(closing.closed);
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    if (planted) {
        QCOMPARE(closing.messages, QStringList{cannotWrite(path)});
        QCOMPARE(QFileInfo::exists(target), !dangling);
        QCOMPARE(readAll(target), dangling ? QByteArray() : profile);
    } else {
        QCOMPARE(closing.messages, QStringList());
        QVERIFY(readAll(target).startsWith(profile + "[Einstellungen]"));
    }
    // No temporary file may be left beside the link.
    QCOMPARE(entries(shared), QStringList{u"Rechenfest.ini"_s});
}

void TestSettingsStore::perUserFile_data() {
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<QByteArray>("shipped"); // beside the executable; null for none
    QTest::addColumn<bool>("configWritable");
    QTest::addColumn<QByteArray>("saved"); // where the settings end up; null for nowhere

    // Defaults shipped in the program folder. The learner's copy keeps their comment and foreign
    // section and takes the new value 6.
    const QByteArray shipped =
        "; Vorgabe der Schule\n[Einstellungen]\nMaxZahl1=5\n[Schule]\nName=Nord\n";
    const QByteArray shippedSaved = "; Vorgabe der Schule\n[Einstellungen]\nMaxZahl1=6\n"
                                    "MaxZahl2=10\nMutilplikation=1\nAddition=0\n"
                                    "[Schule]\nName=Nord\n";
    const QByteArray firstOwn =
        "[Einstellungen]\r\nMaxZahl1=11\r\nMaxZahl2=10\r\nMutilplikation=1\r\nAddition=0\r\n";
    QTest::newRow("writable program folder") << true << QByteArray() << true << firstOwn;
    QTest::newRow("read-only program folder") << false << QByteArray() << true << firstOwn;
    QTest::newRow("read-only program folder, shipped defaults")
        << false << shipped << true << shippedSaved;
    QTest::newRow("neither place writable") << false << shipped << false << QByteArray();
}

// Installed for everyone, the program keeps each learner's settings in their own folder.
void TestSettingsStore::perUserFile() {
    QFETCH(bool, programFolderWritable);
    QFETCH(QByteArray, shipped);
    QFETCH(bool, configWritable);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    const QString program = dir.filePath("programm");
    QVERIFY(QDir(dir.path()).mkdir("programm"));
    const QString beside = program + "/Rechenfest.ini";
    if (!shipped.isNull()) {
        QVERIFY(writeAll(beside, shipped));
    }
    if (!programFolderWritable) {
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther));
    }
    // A plain file where the configuration folder should be stops even root.
    const QString config = dir.filePath("config");
    if (!configWritable) {
        QVERIFY(writeAll(config, "kein Ordner"));
    }
    const ConfigHome home(config);
    // Where the learner's own file is expected when the program folder is read-only.
    const QString own = config + "/rechenfest/Rechenfest.ini";
    const QStringList before = entries(program);

    auto form = showInstalledWindow(program);
    // The shipped MaxZahl1=5 is restored when the file is present.
    verifySliders(*form, shipped.isNull() ? 10 : 5, 10);
    form->TrackBar1->setValue(shipped.isNull() ? 11 : 6);
    const Closing closing = closeWindow(*form);
    // Write permission comes back at once, so the temporary folder can be removed whatever
    // follows.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(closing.closed);
    // A writable program folder keeps the file beside the executable; otherwise the learner's own
    // file is used.
    const QString used = programFolderWritable ? beside : own;
    QCOMPARE(closing.messages, saved.isNull() ? QStringList{cannotWrite(used)} : QStringList());
    if (!saved.isNull()) {
        QCOMPARE(readAll(used), saved);
    }
    if (programFolderWritable) {
        QVERIFY2(!QFileInfo::exists(config), "a writable program folder keeps everything");
    } else {
        QCOMPARE(entries(program), before);
        QCOMPARE(readAll(beside), shipped.isNull() ? QByteArray() : shipped);
    }
    if (!programFolderWritable && configWritable) {
        // Masks the group and other bits of QFile::Permissions, so the new folder must be private
        // to its owner.
        QCOMPARE(QFileInfo(config + "/rechenfest").permissions() & 0x0077, 0);
    }
}

void TestSettingsStore::administratorDefaults_data() {
    QTest::addColumn<bool>("programFolderWritable");
    QTest::newRow("installed for everyone") << false;
    QTest::newRow("a program folder of the learner's") << true;
}

// A new learner of a program installed for everyone starts from the administrator's defaults in
// the XDG configuration folders, ahead of the file beside the program; a relative entry counts
// for nothing. A program whose folder the learner writes keeps its file there, as before.
void TestSettingsStore::administratorDefaults() {
    QFETCH(bool, programFolderWritable);
    QTemporaryDir dir;
    const QString program = dir.filePath("programm");
    QVERIFY(QDir(dir.path()).mkdir("programm"));
    const QString beside = program + "/Rechenfest.ini";
    QVERIFY(writeAll(beside, "[Einstellungen]\nMaxZahl1=5\n"));
    QVERIFY(QDir(dir.path()).mkpath("relativ/rechenfest"));
    QVERIFY(writeAll(dir.filePath("relativ/rechenfest/Rechenfest.ini"),
                     "[Einstellungen]\nMaxZahl1=3\n"));
    QVERIFY(QDir(dir.path()).mkpath("leer"));
    QVERIFY(QDir(dir.path()).mkpath("schule/rechenfest"));
    QVERIFY(writeAll(dir.filePath("schule/rechenfest/Rechenfest.ini"),
                     "; Vorgabe der Schule\n[Einstellungen]\nMaxZahl1=4\n"));
    // The working folder is dir, so the relative entry "relativ" would find a real file there with
    // MaxZahl1=3. A restored 4 proves that entry was skipped; "leer" has no file, so the file in
    // "schule" counts.
    const WorkingFolder working(dir.path());
    const EnvironmentVariable adminFolders(
        "XDG_CONFIG_DIRS",
        QFile::encodeName("relativ:" + dir.filePath("leer") + ":" + dir.filePath("schule")));
    const QString config = dir.filePath("config");
    const ConfigHome home(config);
    // Read and execute only, for the owner alone.
    if (!programFolderWritable) {
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    }

    auto form = showInstalledWindow(program);
    // 5 comes from the file beside the program when its folder is writable, 4 from the
    // administrator's folder otherwise.
    verifySliders(*form, programFolderWritable ? 5 : 4, 10);
    form->TrackBar1->setValue(7);
    const Closing closing = closeWindow(*form);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(closing.closed);
    QCOMPARE(closing.messages, QStringList());
    if (programFolderWritable) {
        QCOMPARE(readAll(beside), QByteArray("[Einstellungen]\nMaxZahl1=7\nMaxZahl2=10\n"
                                             "Mutilplikation=1\nAddition=0\n"));
        QVERIFY(!QFileInfo::exists(config));
    } else {
        // The learner's first own file starts from the administrator's file, comment included, and
        // both default files stay untouched.
        QCOMPARE(readAll(config + "/rechenfest/Rechenfest.ini"),
                 QByteArray("; Vorgabe der Schule\n[Einstellungen]\nMaxZahl1=7\nMaxZahl2=10\n"
                            "Mutilplikation=1\nAddition=0\n"));
        QCOMPARE(readAll(beside), QByteArray("[Einstellungen]\nMaxZahl1=5\n"));
    }
}

// Three runs with a read-only program folder. The first creates the learner's file, the second
// restores from it, and the third from a hand edit of it.
void TestSettingsStore::perUserFileAcrossRuns() {
    QTemporaryDir dir;
    const QString program = dir.filePath("programm");
    QVERIFY(QDir(dir.path()).mkdir("programm"));
    QVERIFY(writeAll(program + "/Rechenfest.ini", "[Einstellungen]\nMaxZahl1=5\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    const ConfigHome home(dir.filePath("config"));
    const QString own = dir.filePath("config/rechenfest/Rechenfest.ini");

    {
        auto form = showInstalledWindow(program);
        // Addition is chosen by a click, so the saved mode differs from the default.
        clickRadioButton(form->RadioButton1);
        form->TrackBar2->setValue(40);
        QCOMPARE(closeWindow(*form).messages, QStringList());
    }
    {
        // The learner's own file now counts, not the shipped one.
        auto form = showInstalledWindow(program);
        verifyMode(*form, true);
        verifySliders(*form, 5, 40);
        QCOMPARE(closeWindow(*form).messages, QStringList());
    }
    // Edited by hand between two runs.
    QVERIFY(writeAll(own, "; meine Zahlen\n[Einstellungen]\nMaxZahl1=3\nAddition=0\n"
                          "Mutilplikation=1\n"));
    {
        auto form = showInstalledWindow(program);
        verifyMode(*form, false);
        verifySliders(*form, 3, 10);
        QCOMPARE(closeWindow(*form).messages, QStringList());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Keys are rewritten in place and in their existing order, and only the missing MaxZahl2 is
    // appended.
    QCOMPARE(readAll(own), QByteArray("; meine Zahlen\n[Einstellungen]\nMaxZahl1=3\nAddition=0\n"
                                      "Mutilplikation=1\nMaxZahl2=10\n"));
    QCOMPARE(readAll(program + "/Rechenfest.ini"), QByteArray("[Einstellungen]\nMaxZahl1=5\n"));
}

// Each row sets HOME and XDG_CONFIG_HOME for one close with a read-only program folder.
void TestSettingsStore::personalFolderRules_data() {
    QTest::addColumn<QByteArray>("home"); // "@" stands for the test's folder; null for unset
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("saved"); // in the test's folder; empty for nowhere

    // A relative XDG_CONFIG_HOME is ignored in favour of the .config folder under HOME.
    QTest::newRow("relative XDG_CONFIG_HOME") << QByteArray("@/home") << QByteArray("rel/cfg")
                                              << u"home/.config/rechenfest/Rechenfest.ini"_s;
    QTest::newRow("no HOME") << QByteArray() << QByteArray() << QString();
    QTest::newRow("empty HOME") << QByteArray("") << QByteArray() << QString();
    QTest::newRow("relative HOME") << QByteArray("home") << QByteArray() << QString();
    // HOME set to the root folder also leads to no save and to the no-home message.
    QTest::newRow("HOME the root folder") << QByteArray("/") << QByteArray() << QString();
    // An absolute XDG_CONFIG_HOME is used even when HOME is relative.
    QTest::newRow("relative HOME, absolute XDG_CONFIG_HOME")
        << QByteArray("home") << QByteArray("@/cfg") << u"cfg/rechenfest/Rechenfest.ini"_s;
}

// Where the learner's own file goes follows the XDG rule; without a home it goes nowhere.
void TestSettingsStore::personalFolderRules() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    const QByteArray at = QFile::encodeName(dir.path());
    const QString program = readOnlyProgramFolder(dir);
    const QString work = dir.filePath("arbeit");
    QVERIFY(QDir(dir.path()).mkdir("arbeit"));
    // Recorded so that the last check flags only a folder this test created under the root folder.
    const bool rootConfigBefore = QFileInfo::exists("/.config/rechenfest");
    const WorkingFolder working(work);
    // A null value passes through unchanged; otherwise "@" becomes the temporary folder's path.
    const EnvironmentVariable homeVariable("HOME", home.isNull() ? home : home.replace("@", at));
    const EnvironmentVariable config(
        "XDG_CONFIG_HOME", xdgConfigHome.isNull() ? xdgConfigHome : xdgConfigHome.replace("@", at));

    auto form = showInstalledWindow(program);
    form->TrackBar1->setValue(11);
    const Closing closing = closeWindow(*form);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(closing.closed);
    if (saved.isEmpty()) {
        QCOMPARE(closing.messages, QStringList{noHome});
    } else {
        QCOMPARE(closing.messages, QStringList());
        QCOMPARE(readAll(dir.filePath(saved)), QByteArray("[Einstellungen]\r\nMaxZahl1=11\r\n"
                                                          "MaxZahl2=10\r\nMutilplikation=1\r\n"
                                                          "Addition=0\r\n"));
    }
    // A relative path would put files into the working folder, so it must stay empty, and so must
    // the program folder.
    QCOMPARE(entries(work), QStringList());
    QCOMPARE(entries(program), QStringList());
    QCOMPARE(QFileInfo::exists("/.config/rechenfest"), rootConfigBefore);
}

void TestSettingsStore::failedFirstOwnSaveLeavesNoFolders_data() {
    QTest::addColumn<bool>("fullFilesystem"); // else a file-size limit of 0 bytes
    QTest::newRow("full filesystem") << true;
    QTest::newRow("file-size limit") << false;
}

// The first save of the learner's own file makes its folders; when it fails, they go again.
void TestSettingsStore::failedFirstOwnSaveLeavesNoFolders() {
    // The configuration folder lies two new levels below the disk, so the first save has to make
    // neu, config and rechenfest. After the failure, the disk's listing must equal what it was
    // before.
    QFETCH(bool, fullFilesystem);
    QTemporaryDir dir;
    const QString program = readOnlyProgramFolder(dir);
    const QString disk = dir.filePath("platte");
    QVERIFY(QDir(dir.path()).mkdir("platte"));
    std::optional<SmallFilesystem> small;
    if (fullFilesystem) {
        // before is taken after filling, so the filler belongs to the expected listing.
        small.emplace(disk);
        if (!small->mounted()) {
            QSKIP("mounting a small filesystem needs root");
        }
        QVERIFY(small->fill());
    }
    const QStringList before = entries(disk);
    const QString config = disk + "/neu/config";
    const ConfigHome home(config);

    auto form = showInstalledWindow(program);
    std::optional<FileSizeLimit> limit;
    if (!fullFilesystem) {
        // Set after show(), so only the close's writes meet a limit of 0 bytes; making folders is
        // not limited by it.
        limit.emplace(0);
    }
    const Closing closing = closeWindow(*form);
    // Lifted before the permissions are restored and the disk is listed.
    limit.reset();
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(closing.closed);
    QCOMPARE(closing.messages, QStringList{cannotWrite(config + "/rechenfest/Rechenfest.ini")});
    QCOMPARE(entries(disk), before);
}

// Starts an attempt and delivers one timer tick directly. Closing mid-attempt must still save the
// chosen addition and MaxZahl2 of 100, stop Timer1 and leave Versuche at 0.
void TestSettingsStore::closeDuringAttempt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rechenfest.ini");
    auto form = showWindow(path);
    clickRadioButton(form->RadioButton1);
    form->TrackBar2->setFocus();
    // End moves the slider to its maximum, 100 in addition.
    QTest::keyClick(form->TrackBar2, Qt::Key_End);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Button1->text(), running);
    // One tick is called directly instead of waiting for the timer.
    form->Timer1Timer();

    const Closing closing = closeWindow(*form);
    QVERIFY(closing.closed);
    QCOMPARE(closing.messages, QStringList());
    QCOMPARE(readAll(path), QByteArray("[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=100\r\n"
                                       "Mutilplikation=0\r\nAddition=1\r\n"));
    QVERIFY(!form->Timer1->isActive());
    QCOMPARE(TForm2Access::Versuche(*form), 0);
}

// Runs the real event loop. The close is queued to run once exec() has started, the answerer
// confirms the failure message, and exec() must return 0 once the window is gone.
void TestSettingsStore::programEndsAfterWriteFailure() {
    QTemporaryDir dir;
    // The folder does not exist, so the save on close fails and shows its message.
    const QString path = dir.filePath("fehlt/Rechenfest.ini");
    auto form = showWindow(path);
    MessageBoxAnswerer answerer;
    QTimer::singleShot(0, form.get(), [&form] { form->close(); });

    // The event loop ends with the last window, as it does for the program itself.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(answerer.texts, QStringList{cannotWrite(path)});
    QVERIFY(!form->isVisible());
}

// Provides main and runs each private slot in turn.
QTEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
