#pragma once
// setting.ini: 21 lines, one value a line, no keys.
#include <QStringList>
#include <array>

namespace zv {

constexpr int kSettingLines = 21;

struct Settings {
    bool local = true;                // 1: schemes from local files ("0"), else the server
    bool announce = false;            // 2: "Оповещение"
    bool voice = true;                // 3: "Голос" ("1"), else "Звонок"
    QString ip;                       // 4: server address
    QString port;                     // 5: server port
    int colour = 1;                   // 6: 1 white, 2 near black; 0 when a read line changes nothing
    bool sidePanel = false;           // 7: "Отображать боковую панель"
    bool strip = false;               // 8: "Информация на панели задач"
    bool music = false;               // 9: "Музыка во время перемены"
    int bellVolume = 0;               // 10: announcements, 0..1000
    int musicVolume = 0;              // 11: music, 0..1000
    bool zeroLesson = false;          // 12: "Есть нулевой урок"
    std::array<bool, 3> chosen{};     // 13-15: "Выбранное" (else "Случайное") for begin, peremena, end
    std::array<QString, 3> sound{};   // 16-18: the picked voice file names
    bool autostart = false;           // 19: "Автозапуск"
    bool inTurn = false;              // 20: "Проигрывать схемы по порядку"
    bool breakInstead = false;        // 21: "Перемена вместо окончания уроков"

    bool operator==(const Settings &) const = default;
};

QStringList settingLines(const Settings &s);
// Reads the lines by the file's rules: missing lines read as empty, unknown texts take the
// "anything else" meaning, a volume that is not a number counts as 100.
Settings parseSettingLines(const QStringList &lines);
// Volume line: empty or not a number gives 100, a number is limited to 0..1000.
int parseVolume(const QString &line);

} // namespace zv
