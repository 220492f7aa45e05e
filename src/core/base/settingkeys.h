// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every setting key with the default its readers assume when it is missing.
// Switches are 1 or 0; lists are joined with "|".
struct IntSetting
{
    const char *name;
    int def;
};

struct TextSetting
{
    const char *name;
    const char *def;
};

namespace Setting {

// Main window and tree
inline constexpr IntSetting Welcome { "Welcome", 1 };
inline constexpr IntSetting DragModel { "DragModel", 0 };
inline constexpr IntSetting ErrCount { "ErrCount", 0 };
inline constexpr IntSetting X { "X", 364 };
inline constexpr IntSetting Y { "Y", 154 };
inline constexpr IntSetting Width { "Width", 1300 };
inline constexpr IntSetting Height { "Height", 720 };
inline constexpr IntSetting Maximum { "Maximum", 0 };
inline constexpr TextSetting ExcludePath {
    "ExcludePath", "C:/Windows|C:/Users|C:/Program Files|C:/Program Files (x86)|C:/programdata"
};
inline constexpr TextSetting LikesPath { "LikesPath", "" };
inline constexpr TextSetting LikesName { "LikesName", "" };
inline constexpr TextSetting AnalyLevel { "AnalyLevel", "5|0|0|0" };
inline constexpr IntSetting LikeDiskLevel { "LikeDiskLevel", 3 };
inline constexpr IntSetting LikePathLevel { "LikePathLevel", 3 };
inline constexpr IntSetting DirLevel { "DirLevel", 3 };
inline constexpr IntSetting HiddenDir { "HiddenDir", 0 };

// Files and the playlist editor
inline constexpr TextSetting TextCode { "TextCode", "UTF-8" };
inline constexpr TextSetting DefFormat { "DefFormat", "m3u" };
inline constexpr IntSetting ReadInfo { "ReadInfo", 1 };
inline constexpr IntSetting AutoList { "AutoList", 1 };
inline constexpr IntSetting ShowContent { "ShowContent", 0 };
inline constexpr IntSetting ShowTemplate { "ShowTemplate", 0 };
inline constexpr IntSetting AddPosition { "AddPosition", 0 };
inline constexpr IntSetting MoveMusic { "MoveMusic", 0 };
inline constexpr IntSetting SelectMode { "SelectMode", 1 };
inline constexpr IntSetting DbAction { "DbAction", 0 };
inline constexpr IntSetting IndexStart { "IndexStart", 1 };
inline constexpr IntSetting IndexFill { "IndexFill", 1 };
inline constexpr IntSetting IndexLength { "IndexLength", 0 };
inline constexpr TextSetting MusicSeparator { "MusicSeparator", "-_." };
inline constexpr TextSetting CopyPath { "CopyPath", "" };
inline constexpr IntSetting CopyMode { "CopyMode", 1 };
// Separator of the relative paths written into playlists ("[!Path2]"):
// a backslash, as Windows players expect, or a slash for players and media
// servers that only read slashes.
inline constexpr TextSetting PathSeparator { "PathSeparator", "\\" };

// Filter-and-add window, one key per mode ("Add", "Del", "Find").
inline constexpr TextSetting CheckStateAdd { "CheckStateAdd", "0100000" };
inline constexpr TextSetting CheckStateDel { "CheckStateDel", "0100000" };
inline constexpr TextSetting CheckStateFind { "CheckStateFind", "0100000" };
inline constexpr TextSetting MatchTextAdd { "MatchTextAdd", "|mp3,flac,wav||||" };
inline constexpr TextSetting MatchTextDel { "MatchTextDel", "|mp3,flac,wav||||" };
inline constexpr TextSetting MatchTextFind { "MatchTextFind", "|mp3,flac,wav||||" };
inline constexpr IntSetting SubAdd { "SubAdd", 0 };
inline constexpr IntSetting SubDel { "SubDel", 0 };
inline constexpr IntSetting SubFind { "SubFind", 0 };
inline constexpr IntSetting RegAdd { "RegAdd", 1 };
inline constexpr IntSetting RegDel { "RegDel", 1 };
inline constexpr IntSetting RegFind { "RegFind", 1 };
inline constexpr IntSetting CaseAdd { "CaseAdd", 0 };
inline constexpr IntSetting CaseDel { "CaseDel", 0 };
inline constexpr IntSetting CaseFind { "CaseFind", 0 };
// Default: the window's start folder, known only at run time.
inline constexpr const char *PathAdd = "PathAdd";

// Batch tag tool
inline constexpr IntSetting GetFilename { "GetFilename", 0 };
inline constexpr IntSetting InfoRename { "InfoRename", 0 };
inline constexpr IntSetting Exchange { "Exchange", 1 };
inline constexpr IntSetting ModifyAlb { "ModifyAlb", 0 };
inline constexpr IntSetting ModifyArt { "ModifyArt", 0 };
inline constexpr IntSetting ArtistAnd { "ArtistAnd", 1 };
inline constexpr IntSetting ModifyYear { "ModifyYear", 0 };
inline constexpr IntSetting ModifyGen { "ModifyGen", 0 };
inline constexpr IntSetting Convert { "Convert", 0 };
inline constexpr IntSetting CovtT2S { "CovtT2S", 1 };
inline constexpr IntSetting CovtS2T { "CovtS2T", 0 };
inline constexpr IntSetting Replace { "Replace", 0 };
inline constexpr IntSetting Regular { "Regular", 1 };
inline constexpr IntSetting ExchgMode { "ExchgMode", 0 };
inline constexpr IntSetting OhertCovt { "OhertCovt", 0 };
inline constexpr TextSetting FindText { "FindText", "" };
inline constexpr TextSetting ReplText { "ReplText", "" };

// Pictures, player, lyrics and repair
inline constexpr IntSetting ReduceMode { "ReduceMode", 0 };
inline constexpr IntSetting Volume { "Volume", 80 };
inline constexpr IntSetting PlayTop { "PlayTop", 0 };
inline constexpr IntSetting LrcSimilar { "LrcSimilar", 90 };
inline constexpr TextSetting LyricsBg { "LyricsBg", "#666666" };
inline constexpr TextSetting LyricsSong { "LyricsSong", "red" };
inline constexpr TextSetting LyricsWill { "LyricsWill", "#FFFFAA" };
inline constexpr TextSetting LyricsStatic { "LyricsStatic", "#AAAAAA" };
inline constexpr IntSetting ShowCorrect { "ShowCorrect", 1 };
inline constexpr IntSetting LockFormat { "LockFormat", 0 };
inline constexpr IntSetting Similarity { "Similarity", 70 };

} // namespace Setting
