// The files the program reads at start: the deployment settings and the preferences. The first byte
// chooses which; the rest is the file's content. Neither may crash or hang whatever the file holds, and a
// deployment that reads as usable must name a server the program is allowed to talk to.
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Config/AppConfig.h"
#include "FuzzSupport.h"
#include "Service/Preferences.h"

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray content(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0) {
        const QString path = folder().filePath("deployment.json");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            file.write(content);
        }
        Deployment d;
        bool found = false;
        Deployment::readFile(path, d, found);
        if (!found)
            fuzz::fault("a written file was not found", path.toStdString());
        QString origin = d.serverOrigin;
        while (origin.endsWith('/'))
            origin.chop(1);
        if (d.problems.isEmpty() && Deployment::originProblems(origin).isEmpty()) {
            const QUrl url(origin, QUrl::StrictMode);
            if (url.scheme() == "http" && !Deployment::isLoopbackHost(url.host()))
                fuzz::fault("plain http accepted for a server elsewhere", origin.toStdString());
        }
    } else {
        const QJsonObject values = Preferences::parse(content);
        if (content.size() > Preferences::maxFileSize && !values.isEmpty())
            fuzz::fault("an oversized preferences file was read", std::to_string(content.size()));
        (void)values.value("isDarkMode").toBool();
        (void)values.value("selectedVideoPlayer").toString();
    }
    return 0;
}
