#pragma once
// The project's school server over a temporary folder on loopback, with the credentials the tests
// use and the requests it logged.
#include "schoolserver/schoolserver.h"
#include "link/serverproto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zvtest {

struct LoopbackSchool {
    QTemporaryDir root;
    zv::SchoolServer server;
    QStringList log;

    LoopbackSchool()
    {
        server.log = [this](const QString &l) { log << l; };
        zv::SchoolServer::Options o;
        o.root = root.path();
        o.address = QHostAddress::LocalHost;
        o.user = "school";
        o.password = "s3cret";
        const QString err = server.listen(o);
        if (!err.isEmpty())
            qFatal("%s", qPrintable(err));
    }
    // Writes a file of the server's folder, making its folders.
    void file(const QString &rel, const QByteArray &bytes)
    {
        const QString path = root.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
    }
    QString port() const { return QString::number(server.httpPort()); }
    zv::ServerReply credentials(const QString &password = "s3cret") const { return {port(), "school", password}; }
};

} // namespace zvtest
