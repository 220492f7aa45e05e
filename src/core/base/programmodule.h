// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The modules a program loads on demand (cantorel-images, cantorel-drives,
// cantorel-tags): found beside the program (the build tree and a portable
// copy), else in the installed library folder, and kept loaded for the rest
// of the process.
namespace ProgramModule {
// The entry point `symbol` of the module `name`; null when the module or the
// symbol is missing, with the loader's reasons added to `errors`.
void *resolve(const QString &name, const char *symbol, QString *errors);
}
