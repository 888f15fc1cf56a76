#pragma once
// The system's sound outputs, as Qt Multimedia lists them now.
#include <QAudioDevice>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zv {

// The output the bells sound through now, by soundOutputInUse; empty while there is none.
QString currentSoundOutput();

// Looks at the outputs every kCheckMs and whenever asked: the players follow the system's default
// output (one that came or went, or another chosen), and the output in use is told when it changes.
class SoundOutputWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 2000;
    explicit SoundOutputWatch(QObject *parent = nullptr);
    // The output the bells sound through, as last looked at; empty while there is none.
    QString output() const { return output_; }
    void check();

signals:
    // At each look: the output the players are to play to.
    void defaultDevice(const QAudioDevice &device);
    void outputChanged(const QString &output);

private:
    QString output_;
    QTimer timer_;
};

} // namespace zv
