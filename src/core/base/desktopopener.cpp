// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopopener.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<DesktopOpener::Opener> installedOpener { nullptr };
}

void DesktopOpener::install(Opener opener)
{
    installedOpener.store(opener);
}

bool DesktopOpener::openUrl(const QUrl &url)
{
    const Opener opener = installedOpener.load();
    if (!opener) {
        qWarning().noquote() << "no desktop opener in this program for" << url.toString();
        return false;
    }
    return opener(url);
}
