#pragma once
// How the program words its errors in the error box: the full stop a message
// ends with, two messages in one box, a system's own text for an error code,
// and the text for an error the program does not know.

#include <string>
#include <string_view>

namespace errors {

// `message` with a full stop appended when it is not empty and its last
// character's code lies above that of "." (so a message ending in ".", "!",
// ")" or a blank is left as it is). The error box ends every message so.
std::u16string WithFullStop(std::u16string message);

// `message` as the first of two in one error box: with the full stop the box
// would give it alone, then a line break.
std::u16string FirstOfTwo(std::u16string message);

// A system's text for an error code as the program shows it: its trailing
// blanks, line breaks and full stops (".", "。" and "．") removed, so that the
// error box's own full stop is the only one ("Class not registered.\r\n"
// gives "Class not registered", "クラスが登録されていません。\r\n" gives
// "クラスが登録されていません").
std::u16string SystemMessage(std::u16string_view systemText);

// The message of a failed COM call with `code`: `systemText`, the system's
// text for the code, as SystemMessage gives it, or "OLE エラー " and the code
// as eight upper-case hexadecimal digits when nothing is left of it.
std::u16string ComErrorMessage(long code, std::u16string_view systemText);

// The message for an exception that is none of the program's and says
// nothing of itself.
std::u16string UnknownErrorMessage();

}  // namespace errors
