#include "window/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool useGermanQtTexts() {
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    // German by name, not the system's language: the window speaks German to everyone.
    if (!qtTexts->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    return QCoreApplication::installTranslator(qtTexts);
}
