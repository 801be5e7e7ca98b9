#pragma once
// The texts of the program's error box: its title and its message.

#include <exception>
#include <string>
#include <string_view>

namespace ui {

// The application's default title, from the executable's path: the file name
// up to its first ".", its first character kept and every later character in
// lower case ("C:\Tools\CONVERT.EXE" gives "Convert", "My.Tool.exe" gives "My").
std::wstring DefaultTitle(std::wstring_view executablePath);
// The running program's: the boxes' title.
std::wstring ProgramTitle();

// `message` as the error box shows it (errors::WithFullStop, for wide texts).
std::wstring WithFullStop(std::wstring message);

// The message of the exception in flight (inside a catch block); a system
// error with the system's text, an exception of no known kind as unknown.
std::wstring CurrentExceptionMessage();

}  // namespace ui
