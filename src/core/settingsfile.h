#pragma once
// setting.ini: 21 lines, one value a line, no keys.
#include <QStringList>
#include <array>
#include <optional>

namespace zv {

// The colour of the strip's text; a line of setting.ini that names neither leaves it as it is.
enum class TextColour { Unchanged = 0, White = 1, Black = 2 };

constexpr int kSettingLines = 21;

struct Settings {
    bool local = true;                // 1: schemes from local files ("0"), else the server
    bool announce = false;            // 2: "Оповещение"
    bool voice = true;                // 3: "Голос" ("1"), else "Звонок"
    QString ip;                       // 4: server address
    QString port;                     // 5: server port
    TextColour colour = TextColour::White;   // 6: "1" white, "2" near black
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

    // Options setting.ini has no line for, kept in options.ini beside it as "key=value" lines,
    // so setting.ini stays as older programs and copied folders expect it.
    bool levelling = true;            // "Выравнивать громкость"; a folder with no record of it levels
    QString computerName;             // "Имя компьютера"; empty: the host name

    bool operator==(const Settings &) const = default;
};

QStringList settingLines(const Settings &s);
// Reads the lines by the file's rules: missing lines read as empty, unknown texts take the
// "anything else" meaning, a volume that is not a number counts as 100.
Settings parseSettingLines(const QStringList &lines);
// Volume line: empty or not a number gives 100, a number is limited to 0..1000.
int parseVolume(const QString &line);

// options.ini: the options beyond setting.ini's lines. Reading fills them into `s`; a key that is
// missing keeps its default, an unknown key is skipped.
QStringList extraOptionLines(const Settings &s);
void parseExtraOptionLines(const QStringList &lines, Settings &s);
// "Имя компьютера" as it is kept: one line without control characters, trimmed, at most
// kMaxComputerName characters.
constexpr int kMaxComputerName = 64;
QString cleanComputerName(const QString &name);

// The checks of the server address and port.
bool isAddressOctet(const QString &s);
bool isIpv4Address(const QString &s0);
// The port text as the settings read a whole number; nothing when it is not one.
std::optional<qint64> wholeNumber(const QString &s);

} // namespace zv
