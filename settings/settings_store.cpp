// Restoring the learner's choices when the window is shown and saving them when it closes.
#include "app/tform2.h"

#include "app/display_values.h"
#include "settings/ini_document.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <optional>

namespace {

constexpr std::string_view section = "Einstellungen";

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

// Root may write anything, so the permission bits alone tell whether someone meant it read-only.
bool markedReadOnly(const QFileInfo& info) {
    return !(info.permissions() &
             (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

void TForm2::FormShow() {
    // A folder, a device or a dangling link of that name counts as no file.
    if (!QFileInfo(IniDateiName).isFile()) {
        return;
    }
    const rechenfest::IniDocument ini(readBytes(IniDateiName).value_or(std::string()));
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
    std::string old;
    const QFileInfo existing(IniDateiName);
    if (existing.exists()) {
        // Only a plain file is ours to replace; reading a pipe of that name would never return.
        if (!existing.isFile() || markedReadOnly(existing)) {
            return false;
        }
        // A file that exists but cannot be read is not overwritten: its other lines would be lost.
        const auto bytes = readBytes(IniDateiName);
        if (!bytes) {
            return false;
        }
        old = *bytes;
    }
    rechenfest::IniDocument ini(std::move(old));
    ini.writeInteger(section, "MaxZahl1", TrackBar1->value());
    ini.writeInteger(section, "MaxZahl2", TrackBar2->value());
    ini.writeBool(section, "Mutilplikation", RadioButton2->isChecked());
    ini.writeBool(section, "Addition", RadioButton1->isChecked());
    // Written beside the old file and renamed over it: a failed save leaves the old file whole.
    // A link is followed, so the learner's link stays and its target gets the new content.
    QSaveFile file(IniDateiName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const std::string& bytes = ini.bytes();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TForm2::FormClose(CloseAction& action) {
    (void)action; // closing the main window ends the program, as the platform set it
    if (!saveSettings()) {
        // The learner is told, and the window still closes: a lasting cause must not trap them.
        QMessageBox box(QMessageBox::Critical, windowTitle(),
                        QString("In %1 kann nicht geschrieben werden.").arg(IniDateiName),
                        QMessageBox::Ok, this);
        box.exec();
    }
}
