// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program keeps its files.
//
// The program folder is the folder of the running executable (links resolved):
// forms, readme.html and none.png are read from its resour/ folder, and
// system.db, errLog.txt and temp/ are created in it. When that folder cannot be
// written (an installed copy), the writable files go to the user's application
// data folder and resour/ is looked up in the installed data folder instead.
class ProgramFolder
{
public:
    // Folder holding system.db, errLog.txt and temp/.
    static QString dataPath();
    // Folder of the running executable.
    static QString programPath();
    // The run-time folder holding the forms.
    static QString resourPath();
    // Full path of a file in the writable folder / in resour/.
    static QString dataFile(const QString &name);
    static QString resourFile(const QString &name);

    // Test hook: makes `folder` the program folder (data and resour/ inside it).
    // An empty text returns to the real program folder.
    static void setProgramFolderForTests(const QString &folder);

private:
    static void resolve();
};
