// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

// The installed library folder relative to the program's; the build gives it.
#ifndef CANTOREL_MODULE_RELDIR
#define CANTOREL_MODULE_RELDIR "../lib/cantorel"
#endif

void *ProgramModule::resolve(const QString &name, const char *symbol, QString *errors)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList candidates {
        programDir + QLatin1Char('/') + name,
        QDir::cleanPath(programDir + QStringLiteral("/" CANTOREL_MODULE_RELDIR "/") + name),
    };
    for (const QString &file : candidates) {
        QLibrary module(file);
        // The module stays loaded for the rest of the process.
        if (!module.load()) {
            *errors += QLatin1Char('\n') + module.errorString();
            continue;
        }
        if (QFunctionPointer entry = module.resolve(symbol))
            return reinterpret_cast<void *>(entry);
        *errors += QLatin1Char('\n') + module.errorString();
    }
    return nullptr;
}

void ProgramModule::warnMissing(const char *failure, const QString &errors)
{
    qWarning().noquote() << QString::fromUtf8(failure) << errors;
}
