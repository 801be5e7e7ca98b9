#pragma once
// The program's version, written only here. The caption and the version
// resource (ui/qav2lnk.rc) take it from these lines, the release
// (release/CMakeLists.txt) reads them for the zip's name, and the release
// check requires the same version in the exe's version block, its manifest
// and readme.txt. A new version changes these three lines, the manifest's
// assemblyIdentity and release/readme.txt (its heading and 更新履歴).

// The version as the user reads it: the caption, readme.txt, the zip's name.
// Always the major number, a point and two digits of the minor one.
#define QAV2LNK_VERSION_TEXT "1.00"

// The same version as the four numbers of the version resource, as Explorer
// shows them: "1.00" is 1.0.0.0, "1.05" 1.5.0.0, "1.10" 1.10.0.0.
#define QAV2LNK_VERSION_MAJOR 1
#define QAV2LNK_VERSION_MINOR 0
