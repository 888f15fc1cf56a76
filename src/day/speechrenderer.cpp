/*
 * Feeds a text on standard input to one external speech engine after another until one leaves a
 * playable WAV. render() fills the queue and startNext() takes an engine from it; the process's
 * signals then lead to rendered(), or back to startNext(), which ends in failed() once the queue
 * is empty. Engines write to a .part file that gets the target's name only after it passes the
 * checks.
 */
#include "day/speechrenderer.h"

#include "core/announcement.h"
#include "core/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv {

SpeechRenderer::SpeechRenderer(Find find, QObject *parent)
    : QObject(parent), find_(find ? std::move(find) : Find([](const QString &p) { return QStandardPaths::findExecutable(p); }))
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(kSpeechTimeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        qCWarning(lcDay).noquote() << engine_ << "did not finish in" << kSpeechTimeoutMs << "ms: stopped";
        // Replaces an earlier engine's error. The kill then ends in onFinished(), which keeps this
        // text and, with the queue empty, reports it through failed().
        firstError_ = QStringLiteral("%1 не закончил за %2 с").arg(engine_).arg(kSpeechTimeoutMs / 1000);
        engines_.clear();   // a hung engine is no reason to wait as long for the next
        process_.kill();
    });
    // What the engines print is of no use to anyone, and must not pile up in memory.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    connect(&process_, &QProcess::finished, this, &SpeechRenderer::onFinished);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;   // the others end in finished()
        timeout_.stop();
        if (firstError_.isEmpty())
            firstError_ = QStringLiteral("%1 не запускается: %2").arg(engine_, process_.errorString());
        // Queued because the error can arrive while startNext() is still inside start() or
        // waitForStarted(); a direct call would nest the next launch in it.
        QMetaObject::invokeMethod(this, &SpeechRenderer::startNext, Qt::QueuedConnection);
    });
}

SpeechRenderer::~SpeechRenderer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
    // The name is cleared on success and in giveUp(), so it is set here only if a render was cut
    // short.
    if (!partFile_.isEmpty())
        QFile::remove(partFile_);
}

QString SpeechRenderer::engineName() const
{
    const QList<SpeechEngine> e = speechEngines(find_, {});
    return e.isEmpty() ? QString() : e.first().name;
}

bool SpeechRenderer::render(const QString &text, const QString &wavFile)
{
    if (busy())
        return false;
    text_ = text;
    wavFile_ = wavFile;
    partFile_ = wavFile + QStringLiteral(".part");
    firstError_.clear();
    engines_ = speechEngines(find_, partFile_);
    if (engines_.isEmpty()) {
        // Queued so that failed() reaches the caller after render() has returned true.
        QMetaObject::invokeMethod(this, [this] { giveUp(noSpeechEngineText()); }, Qt::QueuedConnection);
        return true;
    }
    startNext();
    return true;
}

void SpeechRenderer::startNext()
{
    if (engines_.isEmpty()) {
        giveUp(QStringLiteral("Речь не получилась: %1").arg(firstError_));
        return;
    }
    const SpeechEngine e = engines_.takeFirst();
    engine_ = e.name;
    // Leftover output of an earlier attempt must not pass for this engine's.
    QFile::remove(partFile_);
    qCInfo(lcDay).noquote() << "speaking" << text_.size() << "characters with" << e.program;
    process_.start(e.program, e.arguments);
    if (!process_.waitForStarted(5000))
        return;   // errorOccurred goes on with the next engine
    process_.write(text_.toUtf8());
    // End of input tells the engine that the text is complete.
    process_.closeWriteChannel();
    timeout_.start();
}

void SpeechRenderer::onFinished(int exitCode, QProcess::ExitStatus status)
{
    timeout_.stop();
    QFile part(partFile_);
    const QByteArray head = part.open(QIODevice::ReadOnly) ? part.read(4096) : QByteArray();
    const qint64 size = part.size();
    part.close();
    // Exit code 0 is not enough: an engine that leaves no file or a WAV of zero length counts as
    // failed.
    if (status == QProcess::NormalExit && exitCode == 0 && wavLengthMs(head, size) > 0) {
        // QFile::rename() does not overwrite, so an existing target has to go first.
        QFile::remove(wavFile_);
        if (QFile::rename(partFile_, wavFile_)) {
            partFile_.clear();
            qCInfo(lcDay).noquote() << engine_ << "spoke into" << wavFile_;
            emit rendered(wavFile_, engine_);
            return;
        }
        firstError_ = QStringLiteral("файл %1 не записан").arg(wavFile_);
        // The target itself could not be written, so other engines are not tried.
        engines_.clear();
    } else if (firstError_.isEmpty()) {
        // The first failure is the one reported: if one engine exits with code 2 and the next
        // crashes, failed() names code 2.
        firstError_ = status == QProcess::NormalExit ? QStringLiteral("%1 завершился с кодом %2").arg(engine_).arg(exitCode)
                                                     : QStringLiteral("%1 аварийно завершился").arg(engine_);
    }
    qCWarning(lcDay).noquote() << "speech engine" << engine_ << "failed:" << firstError_;
    QFile::remove(partFile_);
    startNext();
}

void SpeechRenderer::giveUp(const QString &why)
{
    // State is cleared before the signal, so a slot on failed() finds no queue or part file left.
    QFile::remove(partFile_);
    partFile_.clear();
    engines_.clear();
    emit failed(why);
}

} // namespace zv
