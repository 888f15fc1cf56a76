#include "core/speech.h"

namespace zv {

SpeechText speechText(const QString &typed)
{
    QString out;
    out.reserve(qMin(typed.size(), qsizetype(kMaxSpeechChars) + 1));
    bool space = false;
    for (const QChar c : typed) {
        const QChar::Category cat = c.category();
        if (c.isSpace() || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph) {
            space = !out.isEmpty();
            continue;
        }
        // Control characters, and format ones such as direction overrides that hide what is said.
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Other_NotAssigned)
            continue;
        if (std::exchange(space, false))
            out += QLatin1Char(' ');
        out += c;
        if (out.size() > kMaxSpeechChars)
            return {{}, QStringLiteral("Текст объявления слишком длинный: можно не больше %1 знаков.").arg(kMaxSpeechChars)};
    }
    if (out.isEmpty())
        return {{}, QStringLiteral("Введите текст объявления.")};
    return {out, {}};
}

QList<SpeechEngine> speechEngines(const std::function<QString(const QString &)> &find, const QString &wavFile)
{
    QList<SpeechEngine> engines;
    // RHVoice's test program reads standard input; "aleksandr" is a voice of its Russian package.
    if (const QString p = find(QStringLiteral("RHVoice-test")); !p.isEmpty())
        engines.append({QStringLiteral("RHVoice"), p, {QStringLiteral("-p"), QStringLiteral("aleksandr"), QStringLiteral("-o"), wavFile}});
    // espeak-ng: the Russian voice, UTF-8 text from standard input, a little slower than its default.
    if (const QString p = find(QStringLiteral("espeak-ng")); !p.isEmpty())
        engines.append({QStringLiteral("espeak-ng"), p,
                        {QStringLiteral("-v"), QStringLiteral("ru"), QStringLiteral("-s"), QStringLiteral("140"), QStringLiteral("-b"),
                         QStringLiteral("1"), QStringLiteral("-w"), wavFile, QStringLiteral("--stdin")}});
    return engines;
}

QString noSpeechEngineText()
{
    return QStringLiteral("Синтез речи не установлен: установите пакет espeak-ng (или rhvoice и rhvoice-russian). "
                          "Звуковой файл объявить можно.");
}

} // namespace zv
