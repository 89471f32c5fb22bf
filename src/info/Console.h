#pragma once
// kibu-info's way in and out: arguments and output as UTF-8 on every system.

#include <string>
#include <string_view>

namespace kibu::info {

// UTF-8 to standard output. On Windows a console gets it as UTF-16, whatever
// its code page; a file or pipe gets the bytes, so JSON stays valid. Throws
// std::runtime_error "Cannot write to standard output: <reason>" when the
// text does not arrive whole: output lost is no success.
void WriteOut(std::string_view Text);

// UTF-8 to standard error, as WriteOut; false when it does not arrive whole,
// which there is nowhere left to tell.
bool WriteErr(std::string_view Text);

#ifndef _WIN32
// Called first: a standard descriptor the program was started without gets
// /dev/null, so that no file opened later takes its number, and output meant
// for a closed one is then an error that says so.
void HoldStandardStreams();
#endif

#ifdef _WIN32
// A wide argument (a Windows file name) as UTF-8, for the core.
std::string Utf8(const wchar_t* Text);
#endif

} // namespace kibu::info
