#pragma once
// The offline speech engines that speak an announcement's text into a WAV file: RHVoice when
// present (its Russian voices sound better), else espeak-ng. Each runs as a program of its own,
// given an argument list and the text on its standard input, never through a shell.
#include <QString>
#include <QStringList>
#include <functional>

namespace zv {

// An announcement's text is at most this long (about a minute and a half of speech).
constexpr int kMaxSpeechChars = 1000;
// A speech engine that has not finished in this long is stopped.
constexpr int kSpeechTimeoutMs = 60000;

// The text as an engine gets it: line breaks and tabs become spaces, other control and format
// characters are dropped, runs of spaces collapse. `refusal` says why there is nothing to speak.
struct SpeechText {
    QString text;
    QString refusal;
};
SpeechText speechText(const QString &typed);

struct SpeechEngine {
    QString name;           // for the window and the log
    QString program;        // full path
    QStringList arguments;  // the WAV to write is among them; the text comes on standard input
};
// The engines found, best first; `find` gives a program's full path or empty
// (QStandardPaths::findExecutable). Each writes `wavFile`.
QList<SpeechEngine> speechEngines(const std::function<QString(const QString &)> &find, const QString &wavFile);
// What the announcement window says when no engine is installed.
QString noSpeechEngineText();

} // namespace zv
