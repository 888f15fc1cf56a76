#pragma once
// Records the announcements the school day hands to the players, in the same list as the bells.
#include "core/announcement.h"

#include <QFileInfo>
#include <QStringList>

namespace zvtest {

class RecordingAnnouncer : public zv::AnnouncementOut {
public:
    explicit RecordingAnnouncer(QStringList &calls) : calls_(calls) {}
    QList<zv::AnnouncementSound> sounds;
    void playAnnouncement(const zv::AnnouncementSound &sound) override
    {
        sounds << sound;
        calls_ << "announce " + QFileInfo(sound.file).fileName();
    }

private:
    QStringList &calls_;
};

} // namespace zvtest
