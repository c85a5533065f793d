// Restoring the learner's choices when the window is shown and saving them when it closes.
#include "window/tform2.h"

#include "core/file_store.h"
#include "core/ini_document.h"
#include "core/places.h"
#include "window/display_values.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::string_view section = "Einstellungen";
// The key's spelling is the file format's: every learner's file has it so, and a corrected
// spelling would lose each learner's chosen mode.
constexpr std::string_view multiplicationKey = "Mutilplikation";

const QString noHome = QStringLiteral("Die Einstellungen können nicht gespeichert werden: Es gibt "
                                      "keinen persönlichen Ordner, denn HOME nennt keinen "
                                      "absoluten Pfad.");

// The learner is told, and the window still closes: a lasting cause must not trap them. The
// terminal hears it too, for a session that ends before anyone reads the box.
void tellSaveFailed(QWidget* window, const QString& text) {
    std::fprintf(stderr, "Rechenfest: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Critical, window->windowTitle(), text, QMessageBox::Ok, window);
    box.exec();
}

} // namespace

void TForm2::placeSettingsFile(const std::string& folder) {
    // Without a folder nothing is read or written: never the working or the root folder.
    iniPath_ = folder.empty() ? std::string() : folder + "Rechenfest.ini";
    startingPoint_.clear();
    if (folder.empty() || (rechenfest::files::folderWritable(folder) &&
                           !rechenfest::places::isSystemFolder(folder))) {
        return;
    }
    // Installed for everyone, the program's folder is not the learner's to write, and a package's
    // folder is no one's: each learner keeps a file of their own, as the desktop's other programs
    // do.
    // A new learner starts from the administrator's defaults, else from the file beside the
    // program, which serves a program unpacked by hand.
    startingPoint_ = iniPath_;
    for (const std::string& admin :
         rechenfest::places::configDirs(std::getenv("XDG_CONFIG_DIRS"))) {
        const std::string defaults = admin + "/rechenfest/Rechenfest.ini";
        if (rechenfest::files::isPlainFile(defaults)) {
            startingPoint_ = defaults;
            break;
        }
    }
    const std::optional<std::string> config =
        rechenfest::places::configHome(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    if (!config) {
        // Nowhere to keep it: the close says why, and nothing is written.
        iniPath_.clear();
        return;
    }
    iniPath_ = *config + "/rechenfest/Rechenfest.ini";
    IniDateiName = QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(iniPath_)));
}

void TForm2::FormShow() {
    // A folder, a device or a dangling link of that name counts as no file.
    std::string source = iniPath_;
    if (!rechenfest::files::isPlainFile(source)) {
        source = startingPoint_;
    }
    if (!rechenfest::files::isPlainFile(source)) {
        return;
    }
    const rechenfest::IniDocument ini(rechenfest::files::readFile(source).value_or(std::string()));
    RadioButton2->setIsChecked(ini.readBool(section, multiplicationKey, true));
    RadioButton1->setIsChecked(ini.readBool(section, "Addition", false));
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        // Neither mode stored: multiplication, so that the sign shown and the judging agree.
        RadioButton2->setIsChecked(true);
    }
    TrackBar1->setValue(ini.readInteger(section, "MaxZahl1", 10));
    TrackBar2->setValue(ini.readInteger(section, "MaxZahl2", 10));
    showSliderValues();
}

bool TForm2::saveSettings() {
    if (!startingPoint_.empty()) {
        // The learner's own file may be the first in its folder.
        if (!rechenfest::files::makeFolders(rechenfest::files::folderOf(iniPath_))) {
            return false;
        }
    }
    // The file replaced is the one read, whatever another user renames meanwhile; a file that
    // exists but cannot be read is not replaced: its other lines would be lost.
    std::optional<rechenfest::files::OpenedFile> file = rechenfest::files::openFile(iniPath_);
    if (!file) {
        return false;
    }
    std::string old = file->bytes();
    if (!file->exists() && !startingPoint_.empty()) {
        // The learner's first own file starts from the shipped one, its foreign lines included.
        old = rechenfest::files::readFile(startingPoint_).value_or(std::string());
    }
    rechenfest::IniDocument ini(std::move(old));
    ini.writeInteger(section, "MaxZahl1", TrackBar1->value());
    ini.writeInteger(section, "MaxZahl2", TrackBar2->value());
    ini.writeBool(section, multiplicationKey, RadioButton2->isChecked());
    ini.writeBool(section, "Addition", RadioButton1->isChecked());
    return rechenfest::files::replaceFile(*file, ini.bytes());
}

void TForm2::FormClose(CloseAction& action) {
    (void)action; // closing the main window ends the program, as the platform set it
    if (iniPath_.empty()) {
        if (!startingPoint_.empty()) {
            tellSaveFailed(this, noHome);
        }
        return; // no folder of our own was found, and no other is written
    }
    // The learner's first own file may need folders; a failed save leaves none of them behind.
    const std::vector<std::string> made = startingPoint_.empty()
                                              ? std::vector<std::string>()
                                              : rechenfest::places::missingFoldersOf(iniPath_);
    if (!saveSettings()) {
        rechenfest::places::removeEmptyFolders(made);
        tellSaveFailed(this, QString("In %1 kann nicht geschrieben werden.").arg(IniDateiName));
    }
}
