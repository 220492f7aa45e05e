// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>

// The modules a program loads on demand (cantorel-images, cantorel-drives,
// cantorel-tags): found beside the program (the build tree and a portable
// copy), else in the installed library folder, and kept loaded for the rest
// of the process.
namespace ProgramModule {
// The entry point `symbol` of the module `name`; null when the module or the
// symbol is missing, with the loader's reasons added to `errors`.
void *resolve(const QString &name, const char *symbol, QString *errors);

// Writes `failure` and the loader's reasons on the console.
void warnMissing(const char *failure, const QString &errors);

// The table of operations of a library that a program either links whole
// (the library installs its table before main()) or loads as a module the
// first time the table is asked for; one such object for each table type.
// The module's entry point takes no argument and returns the table.
// Constant-initialised, so that install() may run from any other file's
// static initialisation.
template<class Operations> class Linked
{
public:
    constexpr Linked(const char *module, const char *symbol, const char *failure)
        : m_module(module)
        , m_symbol(symbol)
        , m_failure(failure)
    {
    }

    void install(const Operations *operations) { m_linked.store(operations); }

    // The installed table, else the module's (loaded once); null, with one
    // console line, when the module cannot be loaded.
    const Operations *get()
    {
        if (const Operations *linked = m_linked.load())
            return linked;
        // One table of each type per program, so one load per type.
        static const Operations *const loaded = load();
        return loaded;
    }

    // Whether get() tried the module and could not load it.
    bool missing() const { return m_missing.load(); }

private:
    const Operations *load()
    {
        QString errors;
        using Entry = const Operations *(*)();
        const auto entry
            = reinterpret_cast<Entry>(resolve(QString::fromLatin1(m_module), m_symbol, &errors));
        if (entry)
            return entry();
        warnMissing(m_failure, errors);
        m_missing.store(true);
        return nullptr;
    }

    const char *m_module;
    const char *m_symbol;
    const char *m_failure;
    std::atomic<const Operations *> m_linked { nullptr };
    std::atomic<bool> m_missing { false };
};
} // namespace ProgramModule
