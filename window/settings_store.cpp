// Restoring the learner's choices when the window is shown and saving them when it closes.
#include "window/tform2.h"

#include "core/file_store.h"
#include "core/ini_document.h"
#include "window/display_values.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

constexpr std::string_view section = "Einstellungen";

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

void TForm2::placeSettingsFile(const std::string& folder) {
    // Without a folder nothing is read or written: never the working or the root folder.
    iniPath_ = folder.empty() ? std::string() : folder + "Rechenfest.ini";
    startingPoint_.clear();
    if (folder.empty() || rechenfest::files::folderWritable(folder)) {
        return;
    }
    // Installed for everyone, the program's folder is not the learner's to write: each learner
    // keeps a file of their own, as the desktop's other programs do.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) {
        return;
    }
    startingPoint_ = iniPath_;
    IniDateiName = QDir::toNativeSeparators(config + "/rechenfest/Rechenfest.ini");
    iniPath_ = fileName(config + "/rechenfest/Rechenfest.ini");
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
    RadioButton2->setIsChecked(ini.readBool(section, "Mutilplikation", true));
    RadioButton1->setIsChecked(ini.readBool(section, "Addition", false));
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        // Neither mode stored: multiplication, so that the sign shown and the judging agree.
        RadioButton2->setIsChecked(true);
    }
    TrackBar1->setValue(ini.readInteger(section, "MaxZahl1", 10));
    TrackBar2->setValue(ini.readInteger(section, "MaxZahl2", 10));
    Label2->setText(decimalString(TrackBar1->value()));
    Label4->setText(decimalString(TrackBar2->value()));
}

bool TForm2::saveSettings() {
    if (!startingPoint_.empty()) {
        // The learner's own file may be the first in its folder.
        const std::size_t slash = iniPath_.rfind('/');
        if (slash != std::string::npos &&
            !rechenfest::files::makeFolders(iniPath_.substr(0, slash))) {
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
    ini.writeBool(section, "Mutilplikation", RadioButton2->isChecked());
    ini.writeBool(section, "Addition", RadioButton1->isChecked());
    return rechenfest::files::replaceFile(*file, ini.bytes());
}

void TForm2::FormClose(CloseAction& action) {
    (void)action; // closing the main window ends the program, as the platform set it
    if (iniPath_.empty()) {
        return; // no folder of our own was found, and no other is written
    }
    if (!saveSettings()) {
        // The learner is told, and the window still closes: a lasting cause must not trap them.
        QMessageBox box(QMessageBox::Critical, windowTitle(),
                        QString("In %1 kann nicht geschrieben werden.").arg(IniDateiName),
                        QMessageBox::Ok, this);
        box.exec();
    }
}
