#pragma once
// Speaks a text into a WAV file with the first speech engine that works, in a process of its own,
// so the bells never wait for it. One text at a time.
#include "core/speech.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

namespace zv {

class SpeechRenderer : public QObject {
    Q_OBJECT
public:
    using Find = std::function<QString(const QString &)>;
    // `find` looks a program up (QStandardPaths::findExecutable unless a test gives its own).
    explicit SpeechRenderer(Find find = {}, QObject *parent = nullptr);
    ~SpeechRenderer() override;

    // The best engine installed, or empty when there is none.
    QString engineName() const;
    bool busy() const { return process_.state() != QProcess::NotRunning || !engines_.isEmpty(); }
    // Speaks `text` (already cleaned by speechText) into `wavFile`, written whole or not at all;
    // rendered() or failed() follows. False when busy.
    bool render(const QString &text, const QString &wavFile);

signals:
    void rendered(const QString &wavFile, const QString &engine);
    void failed(const QString &why);

private:
    void startNext();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void giveUp(const QString &why);

    Find find_;
    QProcess process_;
    QTimer timeout_;
    QList<SpeechEngine> engines_;   // those still to try
    QString engine_;
    QString text_;
    QString wavFile_, partFile_;
    QString firstError_;
};

} // namespace zv
