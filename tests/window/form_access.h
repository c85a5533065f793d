#pragma once

#include "window/tform2.h"

#include <QFile>

// Reads and sets the window's private state for tests.
struct TForm2Access {
    static double& Sekunden(TForm2& f) { return f.Sekunden; }
    static std::int32_t& mal1(TForm2& f) { return f.mal1; }
    static std::int32_t& mal2(TForm2& f) { return f.mal2; }
    static std::int32_t& richtig1(TForm2& f) { return f.richtig1; }
    static std::int32_t& spitze(TForm2& f) { return f.spitze; }
    static std::int32_t& Versuche(TForm2& f) { return f.Versuche; }
    static std::int32_t& durchschnitt(TForm2& f) { return f.durchschnitt; }
    static QString& Soundname(TForm2& f) { return f.Soundname; }
    // Setting the settings file's name sets the bytes the window reaches it by as well.
    struct IniFile {
        TForm2& f;
        IniFile& operator=(const QString& path) {
            f.IniDateiName = path;
            f.iniPath_ = QFile::encodeName(path).toStdString();
            f.startingPoint_.clear();
            return *this;
        }
        operator const QString&() const { return f.IniDateiName; }
        const std::string& bytes() const { return f.iniPath_; }
    };
    static IniFile IniDateiName(TForm2& f) { return {f}; }
    // Places the settings file as the window does for an executable in this folder.
    static void placeSettingsFile(TForm2& f, const QString& folder) {
        f.placeSettingsFile(QFile::encodeName(folder + '/').toStdString());
    }
    static QString& Home(TForm2& f) { return f.Home; }
};
