// SPDX-License-Identifier: GPL-3.0-or-later
// The operations of OtherMethods that ask the operating system.
#include "othermethods.h"

#include "labelbytes.h"
#include "systembackend.h"

#include "desktopopener.h"
#include <QDebug>
#include <QUrl>

QString OtherMethods::getVolumeLabel(const QString &root)
{
    return SystemBackend::instance().volumeLabel(root);
}

namespace {
thread_local LabelFailure g_labelFailure;
} // namespace

LabelFailure OtherMethods::lastLabelFailure()
{
    return g_labelFailure;
}

bool OtherMethods::setVolumeLabel(const QString &root, const QString &label,
                                  const QString &encoding)
{
    g_labelFailure = {};
    SystemBackend &backend = SystemBackend::instance();
    QByteArray bytes;
    if (backend.volumeFacts(root).unicodeLabels) {
        // The file system stores the text itself; no encoding applies.
        bytes = label.toUtf8();
    } else {
        // Windows takes the drive path in the same bytes as the label, and a
        // UTF-16 path is no valid path there: the call fails. Kept so that the
        // choice behaves the same on every system.
        if (encoding.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)) {
            qWarning().noquote() << "label: the drive path" << root << "is not valid in"
                                 << encoding;
            g_labelFailure = { LabelFailure::NotEncodable, encoding };
            return false;
        }
        bool ok = false;
        bytes = LabelBytes::encode(label, encoding, &ok);
        if (!ok) {
            qWarning().noquote() << "label:" << label << "cannot be written in" << encoding;
            g_labelFailure = { LabelFailure::NotEncodable, encoding };
            return false;
        }
    }
    if (backend.writeVolumeLabel(root, label, bytes))
        return true;
    g_labelFailure = backend.lastLabelFailure();
    return false;
}

bool OtherMethods::notepadOpenFile(const QString &path)
{
    return SystemBackend::instance().openInTextEditor(path);
}

bool OtherMethods::openLinkForWeb(const QString &link)
{
    // Only web addresses go to the browser: another scheme (file:, a custom
    // handler) would start some other program on text that came from tags.
    const QUrl url = QUrl::fromUserInput(link);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "browser: not a web address:" << link;
        return false;
    }
    return DesktopOpener::openUrl(url);
}
