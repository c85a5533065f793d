#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <string>

namespace rechenfest::sound {
class RewardSound;
}

// Plays the reward sound without blocking. The media backend lives in a module beside the
// executable and is loaded on the first play of a real file, so that it costs the window's
// start-up nothing. A missing module only means silence; a broken one, or one built for another
// version of the program, means silence and one line on stderr, never the end of the program.
class RewardPlayer : public QObject {
    Q_OBJECT
  public:
    explicit RewardPlayer(QObject* parent = nullptr);
    // The program's folder as the system names it, with its trailing "/", and as the window shows
    // it: the module is looked for there, and a file named under the shown folder is reached by
    // the folder's own bytes, which a name that is no valid text has lost in the shown form.
    void placeIn(const std::string& folder, const QString& shown);
    // The module's file itself, wherever it is.
    void setModule(const QString& file) { module_ = QFile::encodeName(file); }
    // Loads the file afresh, stopping a sound still playing, and plays it from its beginning.
    void play(const QString& fileName);

  private:
    rechenfest::sound::RewardSound* backend();
    QByteArray systemName(const QString& fileName) const;

    QByteArray folder_;
    QString shownFolder_;
    QByteArray module_;
    rechenfest::sound::RewardSound* sound_ = nullptr;
    bool loadFailed_ = false;
};
